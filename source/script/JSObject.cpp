/*
 * Keeps a script-like value whose kind_ tag decides which storage member counts: numbers, flags
 * and callables sit inline, while text, elements and properties hang off owning pointers. Property
 * and Element are the mutating way in: they turn a Null value into an Object or Array on first use
 * and create what is missing. The const readers leave the value as it is. The numeric and boolean
 * conversions answer for every kind, while the other accessors report a wrong kind by an exception
 * or an empty answer.
 */
#include "script/JSObject.h"

#include "script/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace OrvexWebAPI {

namespace {
const char kLength[] = "length";

// Truncation toward zero, defined also outside the 32-bit range.
int32_t TruncateToInt(double value) {
    // NaN would fail both comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // Clamping comes before the cast because converting an out-of-range double is undefined: 3e9
    // gives 2147483647, while -2.9 passes both tests and gives -2.
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

bool IsClassicSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

JSObject::JSObject(int32_t value) : kind_(Int), int_(value) {}
JSObject::JSObject(double value) : kind_(Double), double_(value) {}
JSObject::JSObject(bool value) : kind_(Bool), bool_(value ? 1 : 0) {}
JSObject::JSObject(const char* text, size_t length)
    : kind_(String), text_(std::make_unique<std::string>(text, length)) {}
JSObject::JSObject(const char* text) : JSObject(text, std::strlen(text)) {}
JSObject::JSObject(const std::string& text) : kind_(String), text_(std::make_unique<std::string>(text)) {}

JSObject::JSObject(Callable callable, void* context) : kind_(Function), callable_(callable), context_(context) {
    // Refusing null here lets Call use callable_ unchecked whenever the kind is Function.
    if (callable == nullptr) throw BadTypeid();
}

JSObject JSObject::EmptyObject() {
    JSObject value;
    value.BecomeObject();
    return value;
}

// Text, elements and properties are copied deeply, but context_ is copied as a bare pointer, so
// what it points to must outlive every copy of a Function that is still called.
JSObject::JSObject(const JSObject& other)
    : kind_(other.kind_),
      int_(other.int_),
      bool_(other.bool_),
      double_(other.double_),
      callable_(other.callable_),
      context_(other.context_) {
    if (other.text_) text_ = std::make_unique<std::string>(*other.text_);
    if (other.elements_) {
        elements_ = std::make_unique<List>(*other.elements_);
        // An array's table holds only the computed "length", so the copy starts empty.
        properties_ = std::make_unique<Table>();
    } else if (other.properties_) {
        properties_ = std::make_unique<Table>(*other.properties_);
    }
}

// The members start from their defaults, so the swap leaves the source as a valid Null.
JSObject::JSObject(JSObject&& other) noexcept { swap(other); }

// The parameter is already a separate value when the body runs, so assigning a value one of its
// own elements works: the old tree dies with the parameter, after the swap.
JSObject& JSObject::operator=(JSObject other) noexcept {
    swap(other);
    return *this;
}

JSObject::~JSObject() = default;

void JSObject::swap(JSObject& other) noexcept {
    using std::swap;
    swap(kind_, other.kind_);
    swap(int_, other.int_);
    swap(bool_, other.bool_);
    swap(double_, other.double_);
    swap(text_, other.text_);
    swap(elements_, other.elements_);
    swap(callable_, other.callable_);
    swap(context_, other.context_);
    swap(properties_, other.properties_);
}

void JSObject::BecomeObject() {
    // The table is allocated before kind_ changes; if that throws, the value is still Null.
    properties_ = std::make_unique<Table>();
    kind_ = Object;
}

void JSObject::BecomeArray() {
    // Both allocations go into locals first, so a failure of the second leaves the value Null with
    // neither pointer set.
    auto elements = std::make_unique<List>();
    auto properties = std::make_unique<Table>();
    elements_ = std::move(elements);
    properties_ = std::move(properties);
    kind_ = Array;
}

JSObject& JSObject::Property(const std::string& name) {
    if (kind_ == Null) BecomeObject();
    // A missing name is inserted as Null and returned for the caller to fill. The reference
    // survives later insertions, since unordered_map does not move its entries.
    if (kind_ == Object) return (*properties_)[name];
    if (kind_ == Array) {
        if (name == kLength) {
            // The slot is refilled from the element count at each request, so writing to the
            // returned reference does not resize the array.
            JSObject& slot = (*properties_)[name];
            slot = JSObject(static_cast<int32_t>(elements_->size()));
            return slot;
        }
        const int32_t index = ToIndex(name);
        if (index < 0) throw std::runtime_error("String not an integer");
        return Element(static_cast<uint32_t>(index));
    }
    throw std::runtime_error("Property request on non-object");
}

// Grows the array to reach index: Element(4) on a Null value makes five Null elements and returns
// the last. Growth may move the elements, so references from earlier calls must not be kept across
// it.
JSObject& JSObject::Element(uint32_t index) {
    if (kind_ == Null) BecomeArray();
    if (kind_ != Array) throw std::runtime_error("Index request on non-array");
    // 2^32 elements could not be counted in 32 bits; refused on every platform alike.
    if (index == std::numeric_limits<uint32_t>::max()) throw std::length_error("Element index too large");
    // The largest index was refused above, so the addition cannot wrap even where size_t has 32
    // bits.
    const size_t needed = static_cast<size_t>(index) + 1;
    if (needed > elements_->max_size()) throw std::length_error("Element index too large");
    if (elements_->size() < needed) elements_->resize(needed);
    return (*elements_)[index];
}

bool JSObject::HasProperty(const std::string& name) const {
    if (kind_ == Object) return properties_->count(name) != 0;
    if (kind_ != Array) return false;
    if (name == kLength) return true;
    try {
        // Only the form of the name counts, not the array's size: "7" is present even in an empty
        // array, because Property would create it; "-1" is not.
        return ToIndex(name) >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool JSObject::Call(const List& arguments, JSObject& result) const {
    if (kind_ != Function) throw std::runtime_error("Function call request on non-function");
    return callable_(context_, arguments, result);
}

void JSObject::MakeArray() {
    if (kind_ == Array) return;
    if (kind_ == Null) {
        BecomeArray();
        return;
    }
    throw std::runtime_error("Cannot convert non-object to array");
}

int32_t JSObject::ToInt() const {
    switch (kind_) {
        case Int: return int_;
        case Bool: return bool_ ? 1 : 0;
        case Double: return TruncateToInt(double_);
        // Text is not parsed; only emptiness counts, so "0" gives 1.
        case String: return text_->empty() ? 0 : 1;
        case Array:
        case Function:
        case Object: return 1;
        case Null:
        default: return 0;
    }
}

double JSObject::ToDouble() const {
    switch (kind_) {
        case Double: return double_;
        case Int: return static_cast<double>(int_);
        case Bool: return bool_ ? 1.0 : 0.0;
        case String: return text_->empty() ? 0.0 : 1.0;
        case Array:
        case Function:
        case Object: return 1.0;
        case Null:
        default: return 0.0;
    }
}

// No truthiness rule applies: an Int of 1 or a non-empty String gives false.
bool JSObject::ToBool() const { return kind_ == Bool && bool_ == 1; }

const std::string& JSObject::GetString() const {
    if (kind_ != String) throw BadCast();
    return *text_;
}

size_t JSObject::ElementCount() const { return kind_ == Array ? elements_->size() : 0; }

const JSObject* JSObject::Find(const std::string& name) const {
    if (kind_ != Object) return nullptr;
    const auto found = properties_->find(name);
    return found == properties_->end() ? nullptr : &found->second;
}

const JSObject& JSObject::ElementAt(size_t index) const {
    if (kind_ != Array) throw std::runtime_error("Index request on non-array");
    return elements_->at(index);
}

std::vector<std::string> JSObject::PropertyNames() const {
    std::vector<std::string> names;
    if (kind_ != Object) return names;
    names.reserve(properties_->size());
    for (const auto& entry : *properties_) names.push_back(entry.first);
    // The hash table has no dependable order; sorting makes the listing repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Every array element's name is read here, so no stream is built for it; the
// rules are those of formatted stream input in the classic locale.
int32_t ToIndex(const std::string& name) {
    const size_t end = name.size();
    size_t i = 0;
    while (i < end && IsClassicSpace(name[i])) ++i;
    bool negative = false;
    // At most one sign is taken, so "+-5" fails at the digit test that follows.
    if (i < end && (name[i] == '+' || name[i] == '-')) negative = name[i++] == '-';
    if (i == end || !IsDecimalDigit(name[i])) throw std::runtime_error("String not an integer");
    // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" is not.
    const uint32_t limit = negative ? 2147483648u : 2147483647u;
    uint32_t magnitude = 0;
    // Stops at the first non-digit without complaint: "12abc" gives 12.
    for (; i < end && IsDecimalDigit(name[i]); ++i) {
        const uint32_t digit = static_cast<uint32_t>(name[i] - '0');
        // Tests before multiplying, so magnitude never wraps. With limit 2147483647 and magnitude
        // 214748364, digit 7 leaves a bound of 214748364 and passes; digit 8 lowers it to
        // 214748363 and throws.
        if (magnitude > (limit - digit) / 10) throw std::runtime_error("String not an integer");
        magnitude = magnitude * 10 + digit;
    }
    // Negated in 64 bits because 2147483648 has no positive 32-bit signed form.
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
}

}  // namespace OrvexWebAPI
