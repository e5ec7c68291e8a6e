// Runs the input as a program of operations over a small pool of values and
// checks, after every step, what the value type promises.

#include "script/JSObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "../support/ExceptionOutcome.h"

namespace {

using OrvexWebAPI::JSObject;
using ZorTest::Attempt;
using ZorTest::Failure;
using ZorTest::Outcome;

// The initialisers of nodes_ and depth_ spell out four starting values; with a larger pool the
// entries left out would start at 0 instead of 1 and undercount their trees.
constexpr size_t kPoolSize = 4;
// Asking for an element fills every slot up to it, so valid indices from 4096 on are not tried,
// except kLastIndex, which has to fail.
constexpr uint32_t kIndexLimit = 4096;
// Fits compares against this before a tree gains elements, a named child or a copied entry. Single
// scalar writes are counted without asking, so a count can pass it slightly.
constexpr size_t kNodeBudget = 16384;
constexpr size_t kNameLimit = 24;
constexpr size_t kDepthLimit = 48;
// At 13 characters this is longer than the 8 that PickName reads from the input, and names_ does
// not start with it, so no tree can hold it.
const char kNeverWritten[] = "never written";
constexpr uint32_t kLastIndex = std::numeric_limits<uint32_t>::max();

// Aborts instead of using assert, so the checks stay in builds with NDEBUG and the fuzzer sees a
// crash.
void Check(bool condition) {
    if (!condition) std::abort();
}

// Reads past the end give zeros, so an operation that has begun can finish on a short input; Done
// is asked only between steps.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return position_ >= size_; }
    uint8_t Byte() { return Done() ? 0 : data_[position_++]; }
    template <typename T>
    T Read() {
        // Copying raw bytes lets T take any bit pattern, NaN and infinities included for double,
        // without a misaligned read. The value follows the byte order of the host.
        T value{};
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t& byte : bytes) byte = Byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    std::string Text(size_t maxLength) {
        // The modulus is maxLength + 1 so that maxLength itself can occur: with 8, a length byte
        // of 17 gives 17 % 9 = 8 characters. If the input ends first, the rest are NULs.
        const size_t length = Byte() % (maxLength + 1);
        std::string text;
        for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(Byte()));
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

struct CallLog {
    int calls = 0;
};

// Shows both halves of a call from outside: the log tells that it ran and with which context, the
// result tells how many arguments arrived.
bool CountingCallable(void* context, const JSObject::List& arguments, JSObject& result) {
    ++static_cast<CallLog*>(context)->calls;
    result = JSObject(static_cast<int32_t>(arguments.size()));
    return true;
}

// Kind and text are both fixed, so rewording a message of the value type fails here. A step that
// throws nothing fails on the first check.
void ExpectFailure(const Outcome& outcome, Failure kind, const char* message) {
    Check(outcome.kind == kind);
    Check(outcome.message == message);
}

// Formatted stream input of a signed 32-bit decimal, written independently.
bool ReferenceIndex(const std::string& name, int64_t& value) {
    // strchr also finds the NUL that ends its set, so the loop excludes NUL itself; otherwise a
    // NUL in the name would pass as a blank.
    size_t i = 0;
    while (i < name.size() && std::strchr(" \t\n\v\f\r", name[i]) != nullptr && name[i] != '\0') ++i;
    bool negative = false;
    if (i < name.size() && (name[i] == '+' || name[i] == '-')) negative = name[i++] == '-';
    if (i == name.size() || name[i] < '0' || name[i] > '9') return false;
    int64_t magnitude = 0;
    // Reading stops at the first character that is no digit and ignores the rest: "3x" gives 3 and
    // "+4" gives 4, while a sign with no digit after it has already failed.
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (name[i] - '0');
        // 2147483648 is let through because a minus sign makes it the lowest 32-bit value; without
        // the sign the range test at the end refuses it. Leaving here also keeps a long run of
        // digits from overflowing magnitude.
        if (magnitude > 2147483648LL) return false;
    }
    value = negative ? -magnitude : magnitude;
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// The limits come before the cast because converting a double outside the range of int32_t is
// undefined. NaN gives 0, 1e10 gives the highest value, and -1.9 gives -1.
int32_t ReferenceTruncation(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(value));
}

// Holds four trees and applies one operation after another to them. An operation picks a root and
// often a value inside it, derives from the value's kind what has to happen, does it, and compares
// pictures made by Shape. An operation that can enlarge a tree must keep nodes_ and depth_ up to
// date, or Fits judges by wrong bounds.
class Program {
public:
    explicit Program(Input& input) : in_(input) {}

    // Ends for any input, since each Step consumes at least the byte that selects its operation.
    void Run() {
        while (!in_.Done()) Step();
    }

private:
    enum Operation {
        OpSetScalar,
        OpProperty,
        OpElement,
        OpMakeArray,
        OpHasProperty,
        OpCopy,
        OpAssign,
        OpSelfAssign,
        OpSwap,
        OpConversions,
        OpCall,
        OpLength,
        OpToIndex,
        // Has to stay last: Step takes its byte modulo this value, so a new operation goes before
        // it and needs its own case in the switch.
        OperationCount
    };

    void Step() {
        switch (in_.Byte() % OperationCount) {
            case OpSetScalar: DoSetScalar(); break;
            case OpProperty: DoProperty(); break;
            case OpElement: DoElement(); break;
            case OpMakeArray: DoMakeArray(); break;
            case OpHasProperty: DoHasProperty(); break;
            case OpCopy: DoCopy(); break;
            case OpAssign: DoAssign(); break;
            case OpSelfAssign: DoSelfAssign(); break;
            case OpSwap: DoSwap(); break;
            case OpConversions: CheckConversions(Target(PickRoot())); break;
            case OpCall: DoCall(); break;
            case OpLength: CheckLength(Target(PickRoot())); break;
            case OpToIndex: DoToIndex(); break;
        }
    }

    size_t PickRoot() { return in_.Byte() % kPoolSize; }

    // A value inside a pool entry, reached through children that exist; its
    // level below the root is left in level_.
    JSObject& Target(size_t root) {
        JSObject* value = &pool_[root];
        level_ = 0;
        // level_ rises only after a real descent, because each break leaves the loop before the
        // increment. The walk goes down at most two levels and ends early at a scalar, an empty
        // Array or a missing name.
        for (int steps = in_.Byte() % 3; steps > 0; --steps, ++level_) {
            if (value->Kind() == JSObject::Array && value->ElementCount() > 0) {
                value = &value->Element(static_cast<uint32_t>(in_.Byte() % value->ElementCount()));
            } else if (value->Kind() == JSObject::Object) {
                const std::string& name = names_[in_.Byte() % names_.size()];
                // Asked first because Property would create the missing name and change the tree
                // without counting it.
                if (!value->HasProperty(name)) break;
                value = &value->Property(name);
            } else {
                break;
            }
        }
        return *value;
    }

    std::string PickName() {
        // Three of four selector values reuse a known name, so that operations meet on the same
        // members. Once kNameLimit names are known, no new one is read.
        if (in_.Byte() % 4 != 0 || names_.size() >= kNameLimit) return names_[in_.Byte() % names_.size()];
        std::string name = in_.Text(8);
        // A new name is recorded before it is used, since Shape finds members only through names_,
        // and recorded once, since a duplicate would show the same member twice.
        for (const std::string& known : names_)
            if (known == name) return name;
        names_.push_back(name);
        return name;
    }

    // Budgets keep memory and recursion small: nodes_ and depth_ are upper bounds.
    bool Fits(size_t root, size_t addedNodes, size_t depth) const {
        // Asked before a change is made. A root counted at 16000 refuses index 400, as its 401
        // elements would bring it to 16401.
        return nodes_[root] + addedNodes <= kNodeBudget && depth <= kDepthLimit;
    }

    void Grow(size_t root, size_t addedNodes, size_t depth) {
        // Counts are never lowered when a value is overwritten by something smaller, which is what
        // keeps them upper bounds.
        nodes_[root] += addedNodes;
        depth_[root] = std::max(depth_[root], depth);
    }

    JSObject MakeScalar() {
        // Selector values 6 and 7 both end in a Null; 6 first checks that a null callable is
        // refused on construction.
        switch (in_.Byte() % 8) {
            case 0: return JSObject(in_.Read<int32_t>());
            case 1: return JSObject(in_.Read<double>());
            case 2: return JSObject((in_.Byte() & 1) != 0);
            case 3: return JSObject(in_.Text(16));
            // The context is one of the two entries of logs_, so ContextOf can still tell the two
            // sorts of Function apart after copies and swaps.
            case 4: return JSObject(CountingCallable, &logs_[in_.Byte() & 1]);
            case 5: return JSObject::EmptyObject();
            case 6: {
                const Outcome outcome = Attempt([] { JSObject(static_cast<JSObject::Callable>(nullptr), nullptr); });
                ExpectFailure(outcome, Failure::BadTypeid, "bad typeid");
                return JSObject();
            }
            default: return JSObject();
        }
    }

    void DoSetScalar() {
        const size_t root = PickRoot();
        JSObject& target = Target(root);
        target = MakeScalar();
        // Levels start at 0 but depth counts the root as 1, so a scalar at level 2 reaches depth
        // 3. MakeScalar does not call Target, so level_ still belongs to this target.
        Grow(root, 1, level_ + 1);
    }

    // Optionally writes a scalar or a copy of a pool entry through a reference
    // to a value at the given level of the root's tree.
    void MaybeWrite(size_t root, JSObject& slot, size_t level) {
        const uint8_t choice = in_.Byte() % 3;
        if (choice == 0) return;
        if (choice == 1) {
            slot = MakeScalar();
            Grow(root, 1, level + 1);
            return;
        }
        const size_t source = PickRoot();
        // A tree of depth 3 placed at level 1 reaches depth 4, hence the plain sum.
        if (!Fits(root, nodes_[source], level + depth_[source])) return;
        // The source may be the very root that contains slot, and then the write changes the
        // source too. The picture is therefore taken first, and slot must end up with the tree as
        // it was before.
        const std::string expected = Shape(pool_[source]);
        slot = pool_[source];
        Grow(root, nodes_[source], level + depth_[source]);
        Check(Shape(slot) == expected);
    }

    void DoProperty() {
        const size_t root = PickRoot();
        JSObject& target = Target(root);
        const size_t level = level_;
        const std::string name = PickName();
        const JSObject::KindCode kind = target.Kind();
        if (kind == JSObject::Null || kind == JSObject::Object) {
            // The new child sits one level below the target, which makes the depth level + 2. A
            // Null target turns into an Object on the way.
            if (!Fits(root, 1, level + 2)) return;
            JSObject& slot = target.Property(name);
            Grow(root, 1, level + 2);
            Check(target.Kind() == JSObject::Object);
            Check(target.HasProperty(name));
            // A second request has to find the existing child, not add or move one.
            Check(&target.Property(name) == &slot);
            MaybeWrite(root, slot, level + 1);
            return;
        }
        if (kind != JSObject::Array) {
            ExpectUnchangedFailure(
                target, [&] { target.Property(name); }, Failure::Runtime, "Property request on non-object");
            return;
        }
        // On an Array this name yields a slot holding the current count. Writing to that slot must
        // reach neither the elements nor the count, so the next request shows the real count again
        // and the picture is unchanged.
        if (name == "length") {
            const std::string before = Shape(target);
            JSObject& slot = target.Property(name);
            Check(slot.Kind() == JSObject::Int);
            Check(static_cast<size_t>(slot.ToInt()) == target.ElementCount());
            MaybeWrite(root, slot, level + 1);
            CheckLength(target);
            Check(Shape(target) == before);
            return;
        }
        int64_t index = 0;
        if (!ReferenceIndex(name, index) || index < 0) {
            ExpectUnchangedFailure(
                target, [&] { target.Property(name); }, Failure::Runtime, "String not an integer");
            return;
        }
        // Computed as size_t, so the known name "2147483647" gives 2147483648 instead of
        // overflowing a signed 32-bit value.
        const size_t count = static_cast<size_t>(index) + 1;
        // An index beyond the limit is readable, but is skipped here before the Array could be
        // filled up to it.
        if (index >= kIndexLimit || !Fits(root, count, level + 2)) return;
        const size_t before = target.ElementCount();
        JSObject& slot = target.Property(name);
        Grow(root, count, level + 2);
        Check(target.ElementCount() == std::max(before, count));
        // A name and its number have to lead to the same element: " 2" is element 2.
        Check(&slot == &target.Element(static_cast<uint32_t>(index)));
        MaybeWrite(root, slot, level + 1);
    }

    void DoElement() {
        const size_t root = PickRoot();
        JSObject& target = Target(root);
        const size_t level = level_;
        // A first byte of 0xff selects the highest index, which the two-byte value reduced by
        // kIndexLimit cannot reach.
        const uint32_t index = in_.Byte() == 0xff ? kLastIndex : in_.Read<uint16_t>() % kIndexLimit;
        const JSObject::KindCode kind = target.Kind();
        if (kind != JSObject::Null && kind != JSObject::Array) {
            ExpectUnchangedFailure(
                target, [&] { target.Element(index); }, Failure::Runtime, "Index request on non-array");
            return;
        }
        // Has to come before the budget test, where index + 1 would wrap to 0 in 32 bits and look
        // like no growth at all.
        if (index == kLastIndex) {
            // A Null has become an empty Array by the time the growth fails.
            const std::string expected = kind == JSObject::Null ? "[]" : Shape(target);
            ExpectFailure(Attempt([&] { target.Element(index); }), Failure::Length, "Element index too large");
            Check(Shape(target) == expected);
            return;
        }
        if (!Fits(root, index + 1, level + 2)) return;
        const size_t before = kind == JSObject::Array ? target.ElementCount() : 0;
        JSObject& slot = target.Element(index);
        Grow(root, index + 1, level + 2);
        Check(target.Kind() == JSObject::Array);
        Check(target.ElementCount() == std::max<size_t>(before, index + 1));
        // Only the added slots are looked at, the requested one included: with 2 elements before
        // and index 5, elements 2 to 5 must be Null.
        for (size_t i = before; i < target.ElementCount(); ++i)
            Check(target.Element(static_cast<uint32_t>(i)).Kind() == JSObject::Null);
        MaybeWrite(root, slot, level + 1);
    }

    void DoMakeArray() {
        JSObject& target = Target(PickRoot());
        const JSObject::KindCode kind = target.Kind();
        // No growth is recorded, because an empty Array is one node just as the Null was, and an
        // Array keeps its elements.
        if (kind == JSObject::Null || kind == JSObject::Array) {
            const std::string expected = kind == JSObject::Null ? "[]" : Shape(target);
            target.MakeArray();
            Check(Shape(target) == expected);
        } else {
            ExpectUnchangedFailure(
                target, [&] { target.MakeArray(); }, Failure::Runtime, "Cannot convert non-object to array");
        }
    }

    void DoHasProperty() {
        JSObject& target = Target(PickRoot());
        const std::string name = PickName();
        const std::string before = Shape(target);
        const bool found = target.HasProperty(name);
        Check(Shape(target) == before);
        // Shape itself reads through HasProperty, so creation is also probed
        // with a name that no operation ever writes.
        Check(!target.HasProperty(kNeverWritten) && !target.HasProperty(kNeverWritten));
        int64_t index = 0;
        switch (target.Kind()) {
            // Program keeps no separate list of an Object's members, so there is nothing to
            // compare the answer with.
            case JSObject::Object: break;
            case JSObject::Array:
                // An Array claims any readable index that is not negative, even one past its end:
                // "1" is found in an empty Array. A true answer therefore does not mean that the
                // element exists.
                Check(found == (name == "length" || (ReferenceIndex(name, index) && index >= 0)));
                break;
            default: Check(!found); break;
        }
    }

    void DoCopy() {
        JSObject& target = Target(PickRoot());
        const std::string before = Shape(target);
        JSObject copy(target);
        Check(Shape(copy) == before);
        // Changing the copy anywhere leaves the source as it was.
        MutateEverywhere(copy, 0);
        Check(Shape(target) == before);
    }

    // Works on a local copy outside the pool, so it needs neither Fits nor Grow. Limiting it to
    // levels 0 to 3 and the first four elements keeps the recursion small.
    void MutateEverywhere(JSObject& value, size_t level) {
        if (level > 3) return;
        switch (value.Kind()) {
            case JSObject::Array:
                for (size_t i = 0; i < value.ElementCount() && i < 4; ++i)
                    MutateEverywhere(value.Element(static_cast<uint32_t>(i)), level + 1);
                // Asking for the element just past the end appends a Null, so even an empty Array
                // is changed.
                value.Element(static_cast<uint32_t>(value.ElementCount()));
                break;
            case JSObject::Object:
                for (const std::string& name : names_)
                    if (value.HasProperty(name)) MutateEverywhere(value.Property(name), level + 1);
                value.Property(names_[level % names_.size()]) = JSObject("changed");
                break;
            default: value = JSObject("changed"); break;
        }
    }

    void DoAssign() {
        const size_t from = PickRoot();
        JSObject& source = Target(from);
        const size_t to = PickRoot();
        // The source may live inside the destination and die with its old tree.
        const std::string expected = Shape(source);
        pool_[to] = source;
        // The source may be only a part of its root, whose counts are then larger than needed but
        // still upper bounds. Fits is not asked, since the result is never larger than the tree it
        // came from.
        nodes_[to] = nodes_[from];
        depth_[to] = depth_[from];
        Check(Shape(pool_[to]) == expected);
    }

    void DoSelfAssign() {
        JSObject& target = Target(PickRoot());
        const std::string before = Shape(target);
        JSObject& same = target;
        // A value assigned to itself must not lose its tree before that tree has been read.
        target = same;
        Check(Shape(target) == before);
    }

    // Both picks may name the same root; the two pictures are then equal and the checks hold for a
    // swap with itself.
    void DoSwap() {
        const size_t a = PickRoot();
        const size_t b = PickRoot();
        const std::string beforeA = Shape(pool_[a]);
        const std::string beforeB = Shape(pool_[b]);
        if (in_.Byte() & 1) {
            pool_[a].swap(pool_[b]);
        } else {
            swap(pool_[a], pool_[b]);
        }
        // The bounds describe a tree, not a place in the pool, so they have to move along with it.
        std::swap(nodes_[a], nodes_[b]);
        std::swap(depth_[a], depth_[b]);
        Check(Shape(pool_[a]) == beforeB);
        Check(Shape(pool_[b]) == beforeA);
    }

    void DoCall() {
        JSObject& target = Target(PickRoot());
        const JSObject::List arguments(in_.Byte() % 3, JSObject(1));
        // A known starting value shows whether a refused call wrote to its result.
        JSObject result("untouched");
        if (target.Kind() != JSObject::Function) {
            ExpectUnchangedFailure(
                target, [&] { target.Call(arguments, result); }, Failure::Runtime,
                "Function call request on non-function");
            Check(result.Kind() == JSObject::String && result.GetString() == "untouched");
            return;
        }
        // Shape calls the Functions it meets and so raises these counts as well; no picture may be
        // taken between this line and the comparison.
        const int before = logs_[0].calls + logs_[1].calls;
        Check(target.Call(arguments, result));
        Check(logs_[0].calls + logs_[1].calls == before + 1);
        Check(result.Kind() == JSObject::Int && static_cast<size_t>(result.ToInt()) == arguments.size());
    }

    void DoToIndex() {
        const std::string name = PickName();
        int64_t expected = 0;
        const bool readable = ReferenceIndex(name, expected);
        int32_t index = 0;
        const Outcome outcome = Attempt([&] { index = OrvexWebAPI::ToIndex(name); });
        // Negative numbers are accepted here, so "-1" gives -1; refusing them is left to the
        // access to an Array.
        if (readable) {
            Check(outcome.kind == Failure::None && index == expected);
        } else {
            ExpectFailure(outcome, Failure::Runtime, "String not an integer");
        }
    }

    void CheckLength(JSObject& value) {
        // Other kinds are skipped because on a Null or an Object the request below would create an
        // ordinary member named "length".
        if (value.Kind() != JSObject::Array) return;
        Check(value.HasProperty("length"));
        JSObject& slot = value.Property("length");
        Check(slot.Kind() == JSObject::Int && static_cast<size_t>(slot.ToInt()) == value.ElementCount());
    }

    void CheckConversions(const JSObject& value) {
        std::string text;
        const Outcome read = Attempt([&] { text = value.GetString(); });
        const int32_t asInt = value.ToInt();
        const double asDouble = value.ToDouble();
        const bool asBool = value.ToBool();
        if (value.Kind() == JSObject::String) {
            Check(read.kind == Failure::None);
            // Only emptiness counts, not the text: "0" converts to 1 and 1.0, and the boolean is
            // false even so.
            Check(asInt == (text.empty() ? 0 : 1) && asDouble == asInt && !asBool);
            return;
        }
        ExpectFailure(read, Failure::BadCast, "bad cast");
        // ToBool is true for nothing but a true Bool, so an Int of 5 still gives false. Array,
        // Object and Function convert to 1.
        switch (value.Kind()) {
            case JSObject::Int: Check(asDouble == static_cast<double>(asInt) && !asBool); break;
            case JSObject::Bool:
                Check((asInt == 0 || asInt == 1) && asDouble == asInt && asBool == (asInt == 1));
                break;
            case JSObject::Double: Check(asInt == ReferenceTruncation(asDouble) && !asBool); break;
            case JSObject::Null: Check(asInt == 0 && asDouble == 0.0 && !asBool); break;
            default: Check(asInt == 1 && asDouble == 1.0 && !asBool); break;
        }
    }

    // The second picture catches a step that changes its target before it throws. DoElement cannot
    // use this for a Null with the highest index, as that target does become an Array.
    template <typename Step>
    void ExpectUnchangedFailure(JSObject& target, Step&& step, Failure kind, const char* message) {
        const std::string before = Shape(target);
        ExpectFailure(Attempt(step), kind, message);
        Check(Shape(target) == before);
    }

    // Which of the two contexts a Function reaches, found by calling it.
    char ContextOf(const JSObject& function) {
        // Comparing one log is enough: CountingCallable raises exactly one of them, so an
        // unchanged first log means the second was reached.
        const int first = logs_[0].calls;
        JSObject result;
        Check(function.Call({}, result));
        return logs_[0].calls != first ? '0' : '1';
    }

    // A picture of the whole tree built only from reads of what exists;
    // objects are read over every name ever used, since Property is the only
    // way a name gets in.
    std::string Shape(JSObject& value) {
        std::string out;
        AppendShape(value, out);
        return out;
    }

    void AppendShape(JSObject& value, std::string& out) {
        switch (value.Kind()) {
            case JSObject::Int: out += "i" + std::to_string(value.ToInt()); break;
            case JSObject::Bool: out += value.ToBool() ? "T" : "F"; break;
            case JSObject::Double: {
                const double x = value.ToDouble();
                // The bits are compared in place of the number, so 0.0 and -0.0 differ and a NaN
                // equals its own copy.
                uint64_t bits = 0;
                std::memcpy(&bits, &x, sizeof bits);
                out += "d" + std::to_string(bits);
                break;
            }
            case JSObject::String:
                // The length in front keeps a string that contains "," or "]" from looking like
                // structure.
                out += "s" + std::to_string(value.GetString().size()) + ":" + value.GetString();
                break;
            case JSObject::Null: out += "n"; break;
            case JSObject::Function:
                out += "f";
                out += ContextOf(value);
                break;
            case JSObject::Array:
                out += "[";
                for (size_t i = 0; i < value.ElementCount(); ++i) {
                    AppendShape(value.Element(static_cast<uint32_t>(i)), out);
                    out += ",";
                }
                out += "]";
                break;
            case JSObject::Object:
                out += "{";
                // A member is written as its position in names_. Names are only appended, so a
                // position means the same in two pictures taken at different times.
                for (size_t i = 0; i < names_.size(); ++i) {
                    // Property would create the name if it were absent, and taking the picture
                    // would change the tree.
                    if (!value.HasProperty(names_[i])) continue;
                    out += std::to_string(i) + "=";
                    AppendShape(value.Property(names_[i]), out);
                    out += ",";
                }
                out += "}";
                break;
            default: Check(false); break;
        }
    }

    Input& in_;
    JSObject pool_[kPoolSize];
    size_t nodes_[kPoolSize] = {1, 1, 1, 1};
    size_t depth_[kPoolSize] = {1, 1, 1, 1};
    size_t level_ = 0;
    CallLog logs_[2];
    // Must never be empty, since PickName and Target reduce a byte by its size. The starting names
    // cover blanks, signs, trailing letters, no text and values at and past the 32-bit limit. The
    // explicit length of 7 keeps the NUL, which makes that name differ from "length".
    std::vector<std::string> names_ = {
        "length",      "0",         "1", " 2", "3x", "+4", "-1", "x", "", "Length", std::string("length\0", 7),
        "99999999999", "2147483647"};
};

}  // namespace

// Each input gets a fresh pool, so no state passes from one run to the next and a failure repeats
// from its input alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    Program(input).Run();
    return 0;
}
