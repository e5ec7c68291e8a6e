/*
 * Checks the observable behaviour of JSObject, a value of one of eight kinds, and of ToIndex,
 * which turns a property name into an array index. Tests build values through small factories, run
 * an operation and often compare the value as text from Describe, so that a change deep in a tree
 * shows up in one string. Steps that may throw run inside Attempt, whose Outcome gives a failure
 * kind and message to compare. Samples and kIndexCases are tables that several tests share, and
 * RecordingCallable writes each call into the CallLog it receives as its context.
 */
#include "script/JSObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "../support/ExceptionOutcome.h"
#include "../support/StreamIndex.h"

namespace {

using OrvexWebAPI::JSObject;
using OrvexWebAPI::ToIndex;
using ZorTest::Attempt;
using ZorTest::Failure;
using ZorTest::Outcome;

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
// A list holding this index needs 4294967296 elements. That count wraps to 0 in 32 bits, so growth
// computed in uint32_t would shrink the list instead of failing.
constexpr uint32_t kLastIndex = std::numeric_limits<uint32_t>::max();

// The context behind the function values in these tests. A function value is given just its
// address, so a log must outlive every call made through that value or its copies.
struct CallLog {
    bool answer = true;
    int calls = 0;
    void* seenContext = nullptr;
    JSObject::List arguments;
};

// The counter goes up before it is stored, so the first call on a log writes 1 and the second 2.
// The arguments are copied into the log because the tests look at them after the call. Writing a
// property needs a result that is Null or an Object; a Null becomes an Object here.
bool RecordingCallable(void* context, const JSObject::List& arguments, JSObject& result) {
    auto* log = static_cast<CallLog*>(context);
    ++log->calls;
    log->seenContext = context;
    log->arguments = arguments;
    result.Property("answered") = JSObject(log->calls);
    return log->answer;
}

// Context for the functions in the tables below. It lives at file scope because lambdas without
// captures use it, and the tables may be used at any time during the run.
CallLog sampleLog;

// Every name a test below writes into an Object, so that Describe sees them all.
const char* const kProbeNames[] = {"a", "b", "child", "length", "s", "arr", "o", "f", "k", "n", "answered", "added"};

// A readable picture of a whole tree; reads only what exists.
std::string Describe(JSObject& value) {
    std::ostringstream out;
    switch (value.Kind()) {
        case JSObject::Null: out << "null"; break;
        case JSObject::Int: out << "int " << value.ToInt(); break;
        case JSObject::Bool: out << "bool " << value.ToBool(); break;
        // 17 significant digits tell any two different doubles apart, while short values such as
        // 2.5 still print as 2.5.
        case JSObject::Double: out << "double " << std::setprecision(17) << value.ToDouble(); break;
        // The byte count comes first so that an empty string, or one with a NUL inside, differs
        // visibly from its neighbours.
        case JSObject::String: out << "string[" << value.GetString().size() << "] " << value.GetString(); break;
        case JSObject::Function: out << "function"; break;
        case JSObject::Array:
            // The index stays below ElementCount because Element grows the list when asked for a
            // missing index, which would change the value being described.
            out << "[";
            for (size_t i = 0; i < value.ElementCount(); ++i)
                out << (i ? ", " : "") << Describe(value.Element(static_cast<uint32_t>(i)));
            out << "]";
            break;
        case JSObject::Object:
            // HasProperty is asked first since Property inserts a missing name. Entries come out
            // in the order of kProbeNames, not in insertion or byte order, and expected pictures
            // must follow that. A name missing from kProbeNames leaves no trace in the picture.
            out << "{";
            for (const char* name : kProbeNames)
                if (value.HasProperty(name)) out << name << ": " << Describe(value.Property(name)) << "; ";
            out << "}";
            break;
        default: out << "kind " << value.Kind(); break;
    }
    return out.str();
}

// The first Element call turns the Null into an Array. The three elements differ in kind, so one
// that is lost, moved or overwritten shows in the picture.
JSObject ArrayOfThree() {
    JSObject value;
    value.Element(0) = JSObject("a");
    value.Element(1) = JSObject(2);
    value.Element(2) = JSObject(true);
    return value;
}

JSObject ObjectWithA() {
    JSObject value;
    value.Property("a") = JSObject(1);
    return value;
}

JSObject EmptyArray() {
    JSObject value;
    value.MakeArray();
    return value;
}

// Holds a factory instead of a value, so that each test gets a fresh JSObject it may change
// without affecting the next user of the table.
struct Sample {
    const char* label;
    std::function<JSObject()> make;
};

// Built once on first use and never changed afterwards, so pointers to its entries stay valid;
// FailureCases relies on that. Several kinds appear twice, once with content and once empty,
// because the empty form can take a different path.
const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = {
        {"null", [] { return JSObject(); }},
        {"int", [] { return JSObject(-5); }},
        {"bool", [] { return JSObject(true); }},
        {"double", [] { return JSObject(2.5); }},
        {"string", [] { return JSObject("text"); }},
        {"empty string", [] { return JSObject(""); }},
        {"array", ArrayOfThree},
        {"empty array", EmptyArray},
        {"object", ObjectWithA},
        {"empty object", JSObject::EmptyObject},
        {"function", [] { return JSObject(RecordingCallable, &sampleLog); }},
    };
    return samples;
}

TEST(JSObjectMakers, EachMakerGivesItsKindAndPayload) {
    struct Case {
        const char* label;
        std::function<JSObject()> make;
        // Compared as a plain number, so renumbering the kinds fails here even though Describe,
        // which uses the names, would still print the same picture.
        uint32_t code;
        std::string picture;
    };
    // The picture with a NUL needs an explicit length, or it would end at the NUL: 10 bytes for
    // the prefix up to and including the blank, plus 3 for the text, makes 13.
    const Case cases[] = {
        {"default", [] { return JSObject(); }, 4, "null"},
        {"int", [] { return JSObject(int32_t{-5}); }, 0, "int -5"},
        {"int min", [] { return JSObject(kIntMin); }, 0, "int -2147483648"},
        {"bool true", [] { return JSObject(true); }, 1, "bool 1"},
        {"bool false", [] { return JSObject(false); }, 1, "bool 0"},
        {"double", [] { return JSObject(2.5); }, 2, "double 2.5"},
        {"zero-terminated text", [] { return JSObject("abc"); }, 3, "string[3] abc"},
        {"counted text keeps NUL", [] { return JSObject("a\0b", 3); }, 3, std::string("string[3] a\0b", 13)},
        {"counted text stops at count", [] { return JSObject("abcdef", 2); }, 3, "string[2] ab"},
        {"empty text", [] { return JSObject(std::string()); }, 3, "string[0] "},
        {"function", [] { return JSObject(RecordingCallable, &sampleLog); }, 6, "function"},
        {"empty object", JSObject::EmptyObject, 7, "{}"},
        {"array", EmptyArray, 5, "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        JSObject value = c.make();
        EXPECT_EQ(static_cast<uint32_t>(value.Kind()), c.code);
        EXPECT_EQ(Describe(value), c.picture);
    }
}

// The cast selects the constructor that takes a callable. The context is a valid address, so the
// missing callable alone causes the failure.
TEST(JSObjectMakers, FunctionWithoutCallableThrowsBadTypeid) {
    const Outcome outcome = Attempt([] { JSObject(static_cast<JSObject::Callable>(nullptr), &sampleLog); });
    EXPECT_EQ(outcome.kind, Failure::BadTypeid);
    EXPECT_EQ(outcome.message, "bad typeid");
}

// Whoever reads a number from a result that the callable left untouched gets 0, not an exception.
TEST(JSObjectProperty, ResultNothingWasWrittenIntoStaysNull) {
    JSObject result;
    EXPECT_EQ(result.Kind(), JSObject::Null);
    EXPECT_EQ(result.ToInt(), 0);
}

TEST(JSObjectProperty, ResultsAreBuiltThroughPropertyAndElement) {
    JSObject result;
    result.Property("pluginRetCode") = JSObject(13);
    EXPECT_EQ(result.Kind(), JSObject::Object);
    EXPECT_EQ(result.Property("pluginRetCode").ToInt(), 13);

    // Two conversions in one line: Property inserts the name as Null, then Element(0) turns that
    // Null into an Array. The next line finds the same entry and grows it, so nested results need
    // no set-up of their own.
    result.Property("tokenFileNames").Element(0) = JSObject("t0");
    result.Property("tokenFileNames").Element(1) = JSObject("t1");
    JSObject& names = result.Property("tokenFileNames");
    EXPECT_EQ(names.Kind(), JSObject::Array);
    ASSERT_EQ(names.ElementCount(), 2u);
    EXPECT_EQ(names.Element(1).GetString(), "t1");
    EXPECT_EQ(result.Property("pluginRetCode").ToInt(), 13);
}

// Asking through Property is a write: the name is absent before the call and present after it.
// Code that must leave an Object as it is has to use HasProperty or Find.
TEST(JSObjectProperty, MissingNameIsInsertedAsNullAndReadsAsZero) {
    JSObject object = ObjectWithA();
    EXPECT_FALSE(object.HasProperty("fnRetCode"));
    EXPECT_EQ(object.Property("fnRetCode").Kind(), JSObject::Null);
    EXPECT_TRUE(object.HasProperty("fnRetCode"));
    EXPECT_EQ(object.Property("fnRetCode").ToInt(), 0);
    EXPECT_EQ(object.Property("a").ToInt(), 1);
}

// Assigning through the reference replaces the content in place, even when the kind changes from
// Int to String. The entry keeps its address, so a reference held by a caller still points at it.
TEST(JSObjectProperty, PresentNameGivesTheSameSlot) {
    JSObject object = ObjectWithA();
    JSObject& first = object.Property("a");
    first = JSObject("changed");
    EXPECT_EQ(&object.Property("a"), &first);
    EXPECT_EQ(object.Property("a").GetString(), "changed");
}

// Each name stores its own position, so two names that were wrongly treated as equal would show:
// if case were ignored, "a" would read 1, written for "A", instead of 0.
TEST(JSObjectProperty, NamesCompareByteForByte) {
    const std::string names[] = {"a", "A", std::string("a\0b", 3), std::string("a\0c", 3), "", " a", "length"};
    JSObject object;
    for (size_t i = 0; i < std::size(names); ++i) object.Property(names[i]) = JSObject(static_cast<int32_t>(i));
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(object.Property(names[i]).ToInt(), static_cast<int32_t>(i));
    }
    // These two bytes are the start of two stored names and extend a third, yet match none of
    // them. Length counts as part of a name, and a NUL does not end it.
    EXPECT_FALSE(object.HasProperty(std::string("a\0", 2)));
    EXPECT_FALSE(object.HasProperty("Length"));
}

// The special meaning of this name belongs to Arrays. On an Object the first request inserts a
// Null like any other missing name, and a written 42 is still 42 when read back.
TEST(JSObjectProperty, LengthOnAnObjectIsAnOrdinaryEntry) {
    JSObject object = ObjectWithA();
    EXPECT_FALSE(object.HasProperty("length"));
    EXPECT_EQ(object.Property("length").Kind(), JSObject::Null);
    object.Property("length") = JSObject(42);
    EXPECT_EQ(object.Property("length").ToInt(), 42);
}

TEST(JSObjectLength, ReadGivesTheElementCount) {
    JSObject array = ArrayOfThree();
    EXPECT_EQ(array.Property("length").Kind(), JSObject::Int);
    EXPECT_EQ(array.Property("length").ToInt(), 3);
    EXPECT_EQ(EmptyArray().Property("length").ToInt(), 0);

    // The bare call is enough to grow the list: index 9 needs 10 elements, so seven Nulls follow
    // the original three.
    array.Element(9);
    EXPECT_EQ(array.Property("length").ToInt(), 10);
    EXPECT_EQ(Describe(array), "[string[1] a, int 2, bool 1, null, null, null, null, null, null, null]");
}

// Property returns a reference, so a caller can write anything into the length slot. The next
// request puts the element count back, as an Int, whatever kind was written. The list itself is
// never resized this way: after writing 99 there are still three elements.
TEST(JSObjectLength, WritingTheSlotChangesOnlyTheSlot) {
    const std::function<JSObject()> writes[] = {
        [] { return JSObject(99); },
        [] { return JSObject("junk"); },
        [] { return JSObject(); },
        ArrayOfThree,
    };
    for (size_t i = 0; i < std::size(writes); ++i) {
        SCOPED_TRACE(i);
        JSObject array = ArrayOfThree();
        array.Property("length") = writes[i]();
        EXPECT_EQ(array.ElementCount(), 3u);
        EXPECT_EQ(array.Property("length").Kind(), JSObject::Int);
        EXPECT_EQ(array.Property("length").ToInt(), 3);
        EXPECT_EQ(Describe(array), "[string[1] a, int 2, bool 1]");
    }
}

TEST(JSObjectElement, NullBecomesAnArrayThatGrowsWithNulls) {
    JSObject value;
    // Growth fills the gap: indexes 0 and 1 appear as Nulls before 7 lands at index 2. Writing
    // index 0 later replaces one of them and leaves the count at 3.
    value.Element(2) = JSObject(7);
    EXPECT_EQ(value.Kind(), JSObject::Array);
    EXPECT_EQ(Describe(value), "[null, null, int 7]");
    value.Element(0) = JSObject(1);
    EXPECT_EQ(Describe(value), "[int 1, null, int 7]");
    EXPECT_EQ(value.Element(1).Kind(), JSObject::Null);
    EXPECT_EQ(value.ElementCount(), 3u);
}

TEST(JSObjectElement, LastIndexFailsWithLengthErrorAndKeepsTheList) {
    JSObject array = ArrayOfThree();
    // The failure must come before any element is added or moved, so the old content has to
    // survive in full.
    EXPECT_EQ(Attempt([&] { array.Element(kLastIndex); }).kind, Failure::Length);
    EXPECT_EQ(Describe(array), "[string[1] a, int 2, bool 1]");

    // A Null is already an empty Array when the growth fails.
    JSObject fresh;
    EXPECT_EQ(Attempt([&] { fresh.Element(kLastIndex); }).kind, Failure::Length);
    EXPECT_EQ(fresh.Kind(), JSObject::Array);
    EXPECT_EQ(fresh.ElementCount(), 0u);
}

// One row for two tests: ToIndex is checked against the integer itself, and an Array's Property
// and HasProperty against whether that integer can name an element.
struct IndexCase {
    std::string name;
    std::optional<int32_t> index;  // empty: not an integer
};

// Leading blanks are skipped, one sign is allowed, and decimal digits are read up to the first
// other byte, so "3.9" gives 3 and "0x1A" gives 0. At least one digit must follow the sign
// directly. A number outside int32_t is an error and is not clamped: 2147483647 is read,
// 2147483648 fails. The last row is seven bytes long, so it is not the length name and gets parsed
// like any other text.
const IndexCase kIndexCases[] = {
    {"0", 0},
    {"2", 2},
    {" 2", 2},
    {" \t\n\r\v\f5", 5},
    {"2x", 2},
    {"12abc", 12},
    {"+3", 3},
    {"007", 7},
    {"0x1A", 0},
    {"1 2", 1},
    {"3.9", 3},
    {"2147483647", kIntMax},
    {"-1", -1},
    {"-0", 0},
    {"-2147483648", kIntMin},
    {"x", std::nullopt},
    {"", std::nullopt},
    {" ", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"+-1", std::nullopt},
    {"- 1", std::nullopt},
    {"x2", std::nullopt},
    {"99999999999", std::nullopt},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"Length", std::nullopt},
    {std::string("length\0", 7), std::nullopt},
};

TEST(JSObjectToIndex, ReadsAsFormattedStreamInput) {
    for (const IndexCase& c : kIndexCases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        int32_t index = 0;
        const Outcome outcome = Attempt([&] { index = ToIndex(c.name); });
        if (c.index) {
            EXPECT_EQ(outcome.kind, Failure::None);
            EXPECT_EQ(index, *c.index);
        } else {
            EXPECT_EQ(outcome.kind, Failure::Runtime);
            EXPECT_EQ(outcome.message, "String not an integer");
        }
    }
}

// No answers are listed because the stream supplies them at run time. The long runs of zeros
// matter: a reader that rejects numbers by counting digits would refuse the padded 2147483647,
// which still fits.
const char* const kNamesAtTheLimits[] = {
    "2147483646",
    "2147483649",
    "4294967295",
    "4294967296",
    "-2147483647",
    "-2147483650",
    "+2147483647",
    "+2147483648",
    "21474836470",
    "-21474836480",
    "0000000000000000000000002147483647",
    "-000000000000002147483648",
    "000000000000000000000000000000",
    "99999999999999999999999999999",
    "1e3",
    "1,000",
    "12 ",
    "\t+0",
    "++1",
    "--1",
    "+ 1",
    "0-1",
    "\xd9\xa3",
    "\xef\xbc\x91",
};

// Names around every byte value and the 32-bit limits, where a reading of its
// own could part from the stream's: which bytes are blanks, where digits stop,
// when a number no longer fits.
std::vector<std::string> NamesAgainstTheStream() {
    std::vector<std::string> names;
    for (const IndexCase& c : kIndexCases) names.push_back(c.name);
    for (const char* name : kNamesAtTheLimits) names.push_back(name);
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    // Each byte is tried alone, before a digit, between digits, after a sign, before a sign and
    // doubled. For a blank, the "7" + c + "1" form reads as 7, and the "-" + c + "3" form is no
    // integer.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string c(1, static_cast<char>(byte));
        for (const std::string& name : {c, c + "7", "7" + c + "1", "-" + c + "3", c + "-4", c + c + "+5"})
            names.push_back(name);
    }
    return names;
}

TEST(JSObjectToIndex, AnswersAsTheStreamDoes) {
    for (const std::string& name : NamesAgainstTheStream()) {
        // Many of these names hold control or non-ASCII bytes, which PrintToString escapes so that
        // a failure message stays readable.
        SCOPED_TRACE(testing::PrintToString(name));
        // The expected answer is computed for each name by a real stream read, so the two readings
        // are compared directly, with no table between them.
        const std::optional<int32_t> expected = ZorTest::StreamIndex(name);
        int32_t index = 0;
        const Outcome outcome = Attempt([&] { index = ToIndex(name); });
        if (expected) {
            EXPECT_EQ(outcome.kind, Failure::None);
            EXPECT_EQ(index, *expected);
        } else {
            EXPECT_EQ(outcome.kind, Failure::Runtime);
            EXPECT_EQ(outcome.message, "String not an integer");
        }
    }
}

TEST(JSObjectToIndex, ArrayPropertyNameIsAnElementIndex) {
    for (const IndexCase& c : kIndexCases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        JSObject array = ArrayOfThree();
        // Being an integer is not enough. "-1" is read as -1 but names no element, so HasProperty
        // answers false and Property fails with the same message as for "x". "-0" is read as 0 and
        // does name one.
        const bool names_element = c.index && *c.index >= 0;
        EXPECT_EQ(array.HasProperty(c.name), names_element);
        // 2147483647 stops here, after its HasProperty check, which needs no memory.
        if (names_element && *c.index >= 16) continue;  // would allocate gigabytes
        JSObject* slot = nullptr;
        const Outcome outcome = Attempt([&] { slot = &array.Property(c.name); });
        if (names_element) {
            ASSERT_EQ(outcome.kind, Failure::None);
            // Property runs first and does any growing, so this Element call finds the index in
            // range and the stored pointer is still valid for the comparison.
            EXPECT_EQ(slot, &array.Element(static_cast<uint32_t>(*c.index)));
            // An index inside the list leaves three elements, while "12abc" is read as 12 and
            // grows the list to 13.
            EXPECT_EQ(array.ElementCount(), std::max<size_t>(3, static_cast<size_t>(*c.index) + 1));
        } else {
            EXPECT_EQ(outcome.kind, Failure::Runtime);
            EXPECT_EQ(outcome.message, "String not an integer");
            EXPECT_EQ(Describe(array), "[string[1] a, int 2, bool 1]");
        }
    }
}

TEST(JSObjectHasProperty, AnswersWithoutCreating) {
    struct Case {
        const char* label;
        std::function<JSObject()> make;
        std::string name;
        bool expected;
    };
    // On an Array the answer depends on the name alone, not on what is stored: "100" is true even
    // when the Array is empty, and "-1" is false however many elements there are. On an Object
    // only a stored name counts. The other kinds answer false, even a string asked for its length.
    const Case cases[] = {
        {"object, present", ObjectWithA, "a", true},
        {"object, absent", ObjectWithA, "b", false},
        {"object, other case", ObjectWithA, "A", false},
        {"object without length", ObjectWithA, "length", false},
        {"empty object", JSObject::EmptyObject, "", false},
        {"empty array, index beyond the end", EmptyArray, "100", true},
        {"array, length", ArrayOfThree, "length", true},
        {"array, existing index", ArrayOfThree, "1", true},
        {"array, padded index", ArrayOfThree, " 2", true},
        {"array, index with tail", ArrayOfThree, "2x", true},
        {"array, huge index", ArrayOfThree, "2147483647", true},
        {"array, negative", ArrayOfThree, "-1", false},
        {"array, not an integer", ArrayOfThree, "x", false},
        {"array, too large", ArrayOfThree, "99999999999", false},
        {"array, empty name", ArrayOfThree, "", false},
        {"null", [] { return JSObject(); }, "a", false},
        {"null, length", [] { return JSObject(); }, "length", false},
        {"int", [] { return JSObject(1); }, "0", false},
        {"bool", [] { return JSObject(true); }, "a", false},
        {"double", [] { return JSObject(1.0); }, "a", false},
        {"string", [] { return JSObject("abc"); }, "length", false},
        {"function", [] { return JSObject(RecordingCallable, &sampleLog); }, "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        JSObject value = c.make();
        // A Null or an Object that gained an entry from the question would print differently
        // afterwards, provided the name is in kProbeNames.
        const std::string before = Describe(value);
        EXPECT_EQ(value.HasProperty(c.name), c.expected);
        EXPECT_EQ(Describe(value), before);
        EXPECT_EQ(value.Kind(), c.make().Kind());
    }
}

// ---------------------------------------------------- reading without change

TEST(JSObjectReading, FindGivesAnObjectsOwnEntryAndNothingElse) {
    JSObject object = ObjectWithA();
    // Reading through a const reference shows that Find can be called on a value the caller may
    // not change.
    const JSObject& reader = object;
    ASSERT_NE(reader.Find("a"), nullptr);
    EXPECT_EQ(reader.Find("a"), &object.Property("a"));
    EXPECT_EQ(reader.Find("b"), nullptr);
    EXPECT_EQ(reader.Find("A"), nullptr);
    EXPECT_FALSE(object.HasProperty("b"));
    // Find stays apart from the Array rules: "length" and "0" give a null pointer there too,
    // although HasProperty answers true for both.
    for (const Sample& sample : Samples()) {
        if (sample.make().Kind() == JSObject::Object) continue;
        SCOPED_TRACE(sample.label);
        const JSObject value = sample.make();
        EXPECT_EQ(value.Find("a"), nullptr);
        EXPECT_EQ(value.Find("length"), nullptr);
        EXPECT_EQ(value.Find("0"), nullptr);
    }
}

TEST(JSObjectReading, ElementAtReadsOnlyWhatExists) {
    JSObject array = ArrayOfThree();
    const JSObject& reader = array;
    EXPECT_EQ(&reader.ElementAt(0), &array.Element(0));
    EXPECT_EQ(reader.ElementAt(1).ToInt(), 2);
    // The same index passed to Element would grow the Array to four elements. ElementAt throws
    // instead, and the count checked next is still 3.
    EXPECT_THROW(reader.ElementAt(3), std::out_of_range);
    EXPECT_EQ(array.ElementCount(), 3u);
    const Outcome onObject = Attempt([] { ObjectWithA().ElementAt(0); });
    EXPECT_EQ(onObject.kind, Failure::Runtime);
    EXPECT_EQ(onObject.message, "Index request on non-array");
}

TEST(JSObjectReading, PropertyNamesComeInByteOrder) {
    JSObject object;
    for (const std::string& name : {std::string("b"), std::string("\xe9t\xe9"), std::string("B"), std::string(""),
                                    std::string("a\0z", 3), std::string("a"), std::string("ab")})
        object.Property(name) = JSObject(1);
    // Bytes compare as unsigned, so the name starting with \xe9 comes last; with signed characters
    // it would come first. A name sorts before any longer one that starts with it, and a NUL is
    // below every letter, which puts "a\0z" between "a" and "ab".
    const std::vector<std::string> expected = {"", "B", "a", std::string("a\0z", 3), "ab", "b", "\xe9t\xe9"};
    EXPECT_EQ(object.PropertyNames(), expected);
    EXPECT_TRUE(JSObject::EmptyObject().PropertyNames().empty());
    EXPECT_TRUE(ArrayOfThree().PropertyNames().empty());
    JSObject array = ArrayOfThree();
    // Requesting the length of an Array creates its slot, but that slot is not an entry and must
    // not turn up among the names.
    array.Property("length");
    EXPECT_TRUE(array.PropertyNames().empty());
}

TEST(JSObjectCall, HandsContextAndArgumentsToTheCallableAndReturnsItsFlag) {
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        CallLog log;
        log.answer = answer;
        const JSObject function(RecordingCallable, &log);
        const JSObject::List arguments{JSObject(1), JSObject("two")};
        JSObject result;
        // A false answer is handed back as it is and is not treated as an error, so the result the
        // callable wrote is still there to read, as the last check shows.
        EXPECT_EQ(function.Call(arguments, result), answer);
        EXPECT_EQ(log.calls, 1);
        EXPECT_EQ(log.seenContext, &log);
        ASSERT_EQ(log.arguments.size(), 2u);
        EXPECT_EQ(log.arguments[0].ToInt(), 1);
        EXPECT_EQ(log.arguments[1].GetString(), "two");
        EXPECT_EQ(result.Property("answered").ToInt(), 1);
    }
}

TEST(JSObjectCall, CopiedFunctionCallsTheSameCallableWithTheSameContext) {
    CallLog log;
    JSObject holder;
    holder.Property("f") = JSObject(RecordingCallable, &log);
    const JSObject holderCopy = holder;
    // The function is copied out of a temporary that is gone after this statement, so the copy has
    // to carry its own callable and context.
    JSObject copyOfFunction = JSObject(holderCopy).Property("f");
    JSObject result;
    EXPECT_TRUE(copyOfFunction.Call({}, result));
    EXPECT_TRUE(holder.Property("f").Call({}, result));
    // Copies share the context pointer and do not clone the log, so both calls are counted in one
    // place and the second one leaves 2 in the result.
    EXPECT_EQ(log.calls, 2);
    EXPECT_EQ(log.seenContext, &log);
    EXPECT_EQ(result.Property("answered").ToInt(), 2);
}

TEST(JSObjectMakeArray, NullBecomesEmptyArrayAndArrayStays) {
    JSObject null;
    null.MakeArray();
    EXPECT_EQ(null.Kind(), JSObject::Array);
    EXPECT_EQ(null.ElementCount(), 0u);
    EXPECT_EQ(null.Property("length").ToInt(), 0);

    JSObject array = ArrayOfThree();
    // On an Array this is a no-op: it must not clear the elements already there.
    array.MakeArray();
    EXPECT_EQ(Describe(array), "[string[1] a, int 2, bool 1]");
}

TEST(JSObjectConversions, ReadEveryKind) {
    struct Case {
        const char* label;
        std::function<JSObject()> make;
        // Doubles are cut toward zero, so -2.9 gives -2, and values out of range stop at the
        // nearest limit: 1e10 gives 2147483647. Text is not parsed; an empty string gives 0 and
        // any other gives 1, which is why "0" reads as 1. Arrays, Objects and functions give 1
        // even when empty.
        int32_t asInt;
        double asDouble;
        // True for the Bool true alone. There is no truthiness here: Int 1, a non-empty string and
        // a filled Array all read as false.
        bool asBool;
        std::optional<std::string> text;  // empty: GetString fails
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"null", [] { return JSObject(); }, 0, 0.0, false, std::nullopt},
        {"int 0", [] { return JSObject(0); }, 0, 0.0, false, std::nullopt},
        {"int 1", [] { return JSObject(1); }, 1, 1.0, false, std::nullopt},
        {"int -7", [] { return JSObject(-7); }, -7, -7.0, false, std::nullopt},
        {"int min", [] { return JSObject(kIntMin); }, kIntMin, -2147483648.0, false, std::nullopt},
        {"int max", [] { return JSObject(kIntMax); }, kIntMax, 2147483647.0, false, std::nullopt},
        {"bool true", [] { return JSObject(true); }, 1, 1.0, true, std::nullopt},
        {"bool false", [] { return JSObject(false); }, 0, 0.0, false, std::nullopt},
        {"double -2.9", [] { return JSObject(-2.9); }, -2, -2.9, false, std::nullopt},
        {"double 2.9", [] { return JSObject(2.9); }, 2, 2.9, false, std::nullopt},
        {"double -0.5", [] { return JSObject(-0.5); }, 0, -0.5, false, std::nullopt},
        {"double 1.0", [] { return JSObject(1.0); }, 1, 1.0, false, std::nullopt},
        {"double just below max", [] { return JSObject(2147483646.75); }, 2147483646, 2147483646.75, false,
         std::nullopt},
        {"double max", [] { return JSObject(2147483647.0); }, kIntMax, 2147483647.0, false, std::nullopt},
        {"double min", [] { return JSObject(-2147483648.0); }, kIntMin, -2147483648.0, false, std::nullopt},
        {"double above range", [] { return JSObject(1e10); }, kIntMax, 1e10, false, std::nullopt},
        {"double below range", [] { return JSObject(-1e10); }, kIntMin, -1e10, false, std::nullopt},
        {"double +inf", [inf] { return JSObject(inf); }, kIntMax, inf, false, std::nullopt},
        {"double -inf", [inf] { return JSObject(-inf); }, kIntMin, -inf, false, std::nullopt},
        {"empty string", [] { return JSObject(""); }, 0, 0.0, false, std::string()},
        {"string 0", [] { return JSObject("0"); }, 1, 1.0, false, std::string("0")},
        {"string true", [] { return JSObject("true"); }, 1, 1.0, false, std::string("true")},
        {"string with NUL", [] { return JSObject("\0", 1); }, 1, 1.0, false, std::string("\0", 1)},
        {"empty array", EmptyArray, 1, 1.0, false, std::nullopt},
        {"array", ArrayOfThree, 1, 1.0, false, std::nullopt},
        {"empty object", JSObject::EmptyObject, 1, 1.0, false, std::nullopt},
        {"function", [] { return JSObject(RecordingCallable, &sampleLog); }, 1, 1.0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const JSObject value = c.make();
        EXPECT_EQ(value.ToInt(), c.asInt);
        EXPECT_EQ(value.ToDouble(), c.asDouble);
        EXPECT_EQ(value.ToBool(), c.asBool);
        std::string text;
        const Outcome outcome = Attempt([&] { text = value.GetString(); });
        if (c.text) {
            EXPECT_EQ(outcome.kind, Failure::None);
            EXPECT_EQ(text, *c.text);
        } else {
            EXPECT_EQ(outcome.kind, Failure::BadCast);
            EXPECT_EQ(outcome.message, "bad cast");
        }
    }
}

TEST(JSObjectConversions, NanReadsAsZeroAndStaysNan) {
    const JSObject value(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(value.ToInt(), 0);
    EXPECT_TRUE(std::isnan(value.ToDouble()));
    EXPECT_FALSE(value.ToBool());
}

// Nests an Object inside an Array inside an Object, with each level created by the first access to
// it. The log's address ends up in the tree, so the log has to outlive the tree and its copies.
JSObject Tree(CallLog& log) {
    JSObject tree;
    tree.Property("s") = JSObject("text");
    tree.Property("arr").Element(0) = JSObject(1);
    tree.Property("arr").Element(1).Property("k") = JSObject(false);
    tree.Property("o").Property("n") = JSObject(0.25);
    tree.Property("f") = JSObject(RecordingCallable, &log);
    return tree;
}

// Entries follow the order of kProbeNames, and Describe prints false as 0.
const char kTreePicture[] = "{s: string[4] text; arr: [int 1, {k: bool 0; }]; o: {n: double 0.25; }; f: function; }";

// Changes every level of the tree it is given.
void ChangeEverywhere(JSObject& tree) {
    tree.Property("s") = JSObject("other");
    tree.Property("arr").Element(0) = JSObject(100);
    tree.Property("arr").Element(1).Property("added") = JSObject(1);
    // Without an assignment this still grows the list from two elements to five, so a list shared
    // between two trees would show three extra Nulls in the other one.
    tree.Property("arr").Element(4);
    tree.Property("o").Property("n") = JSObject(-1.0);
    tree.Property("added") = JSObject(2);
}

TEST(JSObjectCopy, CopiesTheWholeTree) {
    CallLog log;
    JSObject source = Tree(log);
    ASSERT_EQ(Describe(source), kTreePicture);

    JSObject copy = source;
    EXPECT_EQ(Describe(copy), kTreePicture);
    // Equal text at different addresses: each tree owns its strings, so changing one cannot reach
    // the other.
    EXPECT_NE(&copy.Property("s").GetString(), &source.Property("s").GetString());

    ChangeEverywhere(copy);
    EXPECT_EQ(Describe(source), kTreePicture);

    // The same check in the other direction: this time the source changes and the copy must stay
    // as it was.
    JSObject second = source;
    ChangeEverywhere(source);
    EXPECT_EQ(Describe(second), kTreePicture);
}

TEST(JSObjectCopy, ArrayCopyReportsTheSameLengthAndKeepsItsOwnSlot) {
    JSObject source = ArrayOfThree();
    JSObject& sourceSlot = source.Property("length");
    sourceSlot = JSObject("junk");

    JSObject copy = source;
    // The copy gives 3 although the source's slot held a string when it was copied, because the
    // count is worked out again on each request.
    EXPECT_EQ(copy.Property("length").ToInt(), 3);
    copy.Property("length") = JSObject(50);
    // Has to be read before the next line, whose request for the source's length would overwrite
    // the slot with 3. Finding the string still there proves that writing 50 to the copy did not
    // reach the source.
    EXPECT_EQ(sourceSlot.GetString(), "junk");
    EXPECT_EQ(source.Property("length").ToInt(), 3);
    EXPECT_EQ(copy.Property("length").ToInt(), 3);
}

TEST(JSObjectAssign, ReplacesTheTargetWithACopy) {
    CallLog log;
    JSObject source = Tree(log);
    // Each kind serves as the target once, so whatever the target held before must be dropped
    // completely, with nothing left over beside the new tree.
    for (const Sample& target : Samples()) {
        SCOPED_TRACE(target.label);
        JSObject value = target.make();
        value = source;
        EXPECT_EQ(Describe(value), kTreePicture);
        ChangeEverywhere(value);
        EXPECT_EQ(Describe(source), kTreePicture);
    }
}

TEST(JSObjectAssign, SelfAssignmentChangesNothing) {
    for (const Sample& sample : Samples()) {
        SCOPED_TRACE(sample.label);
        JSObject value = sample.make();
        const std::string before = Describe(value);
        JSObject& same = value;
        // An assignment that clears the target before copying would empty its own source here.
        value = same;
        EXPECT_EQ(Describe(value), before);
    }
    // Describe prints every function alike, so the loop above would not notice a lost callable or
    // context. Calling the function afterwards does.
    CallLog log;
    JSObject function(RecordingCallable, &log);
    JSObject& same = function;
    function = same;
    JSObject result;
    EXPECT_TRUE(function.Call({}, result));
    EXPECT_EQ(log.seenContext, &log);
}

TEST(JSObjectAssign, FromOwnPartsAndIntoOwnParts) {
    CallLog log;
    JSObject tree = Tree(log);
    // The source lives inside the target. It has to be copied before the old tree is released, or
    // the assignment would read destroyed memory.
    tree = tree.Property("o");
    EXPECT_EQ(Describe(tree), "{n: double 0.25; }");

    JSObject array = ArrayOfThree();
    array.Element(1) = ArrayOfThree();
    array = array.Element(1);
    EXPECT_EQ(Describe(array), "[string[1] a, int 2, bool 1]");

    // Here the target lies inside the source. Element 0 receives the Array as it was before the
    // assignment, with "a" still at its front, so the nesting stops after one level.
    array.Element(0) = array;
    EXPECT_EQ(Describe(array), "[[string[1] a, int 2, bool 1], int 2, bool 1]");

    JSObject object = ObjectWithA();
    object.Property("a") = object;
    EXPECT_EQ(Describe(object), "{a: {a: int 1; }; }");
}

TEST(JSObjectSwap, ExchangesEverything) {
    // All 121 ordered pairs of the 11 samples, including each one with another value of its own
    // kind.
    for (const Sample& left : Samples()) {
        for (const Sample& right : Samples()) {
            SCOPED_TRACE(std::string(left.label) + " with " + right.label);
            JSObject a = left.make();
            JSObject b = right.make();
            // The expected pictures come from separate values, so Describe does not touch a and b
            // before the exchange.
            JSObject leftCopy = left.make();
            JSObject rightCopy = right.make();
            const std::string pictureA = Describe(leftCopy);
            const std::string pictureB = Describe(rightCopy);
            a.swap(b);
            EXPECT_EQ(Describe(a), pictureB);
            EXPECT_EQ(Describe(b), pictureA);
            using std::swap;
            // A second exchange must undo the first, which also runs the free swap over every pair
            // of kinds.
            swap(a, b);
            EXPECT_EQ(Describe(a), pictureA);
            EXPECT_EQ(Describe(b), pictureB);
            a.swap(a);
            EXPECT_EQ(Describe(a), pictureA);
        }
    }
}

TEST(JSObjectSwap, FunctionsExchangeTheirContexts) {
    CallLog first;
    CallLog second;
    second.answer = false;
    JSObject a(RecordingCallable, &first);
    JSObject b(RecordingCallable, &second);
    // No using-declaration brings in std::swap here, so this call depends on a swap found through
    // JSObject's own namespace. The two logs give opposite answers, which tells the functions
    // apart after the exchange: a now answers false.
    swap(a, b);
    JSObject result;
    EXPECT_FALSE(a.Call({}, result));
    EXPECT_TRUE(b.Call({}, result));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
}

struct FailureCase {
    std::string label;
    std::function<JSObject()> make;
    // Runs on a fresh value from make and is expected to throw. The test then checks that this
    // value still has its old picture.
    std::function<void(JSObject&)> step;
    Failure kind;
    std::string message;
};

std::vector<FailureCase> FailureCases() {
    std::vector<FailureCase> cases;
    // Finds samples by building each one and asking for its kind, so a new row in Samples joins
    // the failure cases by itself.
    const auto byKind = [](JSObject::KindCode kind) {
        std::vector<const Sample*> found;
        for (const Sample& sample : Samples())
            if (sample.make().Kind() == kind) found.push_back(&sample);
        return found;
    };
    // Adds one case for every sample of every listed kind. Strings have two samples, so the five
    // kinds given for Property make six cases.
    const auto add = [&](std::initializer_list<JSObject::KindCode> kinds, const char* operation,
                         std::function<void(JSObject&)> step, Failure kind, const char* message) {
        for (JSObject::KindCode k : kinds)
            for (const Sample* sample : byKind(k))
                cases.push_back({std::string(operation) + " on " + sample->label, sample->make, step, kind, message});
    };
    using K = JSObject;
    // Null is left out because Property turns it into an Object, and Object because it accepts any
    // name. Arrays depend on the name and have their own loop below.
    add(
        {K::Int, K::Bool, K::Double, K::String, K::Function}, "Property", [](JSObject& v) { v.Property("a"); },
        Failure::Runtime, "Property request on non-object");
    // Null and Array are missing because both accept an index. An Object does not, even for 0.
    add(
        {K::Int, K::Bool, K::Double, K::String, K::Function, K::Object}, "Element", [](JSObject& v) { v.Element(0); },
        Failure::Runtime, "Index request on non-array");
    add(
        {K::Null, K::Int, K::Bool, K::Double, K::String, K::Array, K::Object}, "Call",
        [](JSObject& v) {
            JSObject result;
            v.Call({}, result);
        },
        Failure::Runtime, "Function call request on non-function");
    add(
        {K::Int, K::Bool, K::Double, K::String, K::Function, K::Object}, "MakeArray",
        [](JSObject& v) { v.MakeArray(); }, Failure::Runtime, "Cannot convert non-object to array");
    add(
        {K::Null, K::Int, K::Bool, K::Double, K::Array, K::Function, K::Object}, "GetString",
        [](JSObject& v) { v.GetString(); }, Failure::BadCast, "bad cast");
    for (const char* name : {"x", "-1", "", "Length", "-2147483648", "99999999999"}) {
        // The label is a temporary string that lasts until add returns, which is enough because
        // add copies it into each case. The lambda runs much later and captures the pointer by
        // value; it points to a literal that outlives the loop.
        add(
            {K::Array}, (std::string("Property \"") + name + "\"").c_str(), [name](JSObject& v) { v.Property(name); },
            Failure::Runtime, "String not an integer");
    }
    return cases;
}

TEST(JSObjectFailures, EachFailureHasItsKindAndMessageAndLeavesTheValue) {
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.label);
        JSObject value = c.make();
        const std::string before = Describe(value);
        const Outcome outcome = Attempt([&] { c.step(value); });
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.message, c.message);
        // A refused operation must not convert or partly change the value on its way to the
        // exception.
        EXPECT_EQ(Describe(value), before);
    }
}

TEST(JSObjectFailures, FailedCallLeavesTheResultAlone) {
    JSObject notAFunction = ObjectWithA();
    // Starts as a String because a Null could become an Object without drawing attention. The kind
    // check has to come before anything is written to the result.
    JSObject result("kept");
    EXPECT_EQ(Attempt([&] { notAFunction.Call({JSObject(1)}, result); }).kind, Failure::Runtime);
    EXPECT_EQ(Describe(result), "string[4] kept");
}

// Names the standard types directly, without going through Attempt, because code that catches
// std::runtime_error, std::bad_cast, std::bad_typeid or std::length_error depends on them.
TEST(JSObjectFailures, FailuresAreTheStandardExceptionTypes) {
    JSObject number(1);
    EXPECT_THROW(number.Property("a"), std::runtime_error);
    EXPECT_THROW(number.GetString(), std::bad_cast);
    EXPECT_THROW(JSObject(static_cast<JSObject::Callable>(nullptr), nullptr), std::bad_typeid);
    JSObject array = EmptyArray();
    EXPECT_THROW(array.Element(kLastIndex), std::length_error);
}

}  // namespace
