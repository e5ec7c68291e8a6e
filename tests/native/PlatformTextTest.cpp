// Text rules of the platform services: install paths, the storage folder and
// the updater's last-update time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/InstallPathText.h"
#include "platform/StoragePathText.h"
#include "platform/UpdateTime.h"

using namespace OrvexWebAPI;
using namespace OrvexWebAPI::Platform;

namespace {

// Cuts each wide unit down to one char, so it is right for ASCII text only; here it just labels
// the rows in failure messages.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The trim works on the end of the path alone: blanks, line ends and backslashes go in any
// mixture, while leading blanks and inner ones stay. With wow64 set, the first "Program Files"
// that is followed by a backslash then gains " (x86)". A second one further on stays, "Program
// Files (x86)" does not match again, and a lower-case spelling is left as it is.
TEST(InstallPathText, CleansTheInstallFolder) {
    struct Case {
        const wchar_t* path;
        // Switches the "(x86)" rewrite on; the pair of rows with the same path shows that without
        // it only the trim is done.
        bool wow64;
        const wchar_t* cleaned;
    };
    const Case cases[] = {
        {L"C:\\Orvex \\\\ ", false, L"C:\\Orvex"},
        {L"C:\\Orvex\t\n\r\f\v\\", false, L"C:\\Orvex"},
        {L"C:\\Orvex\\ZOR\\", false, L"C:\\Orvex\\ZOR"},
        {L" \\\t\\ ", false, L""},
        {L"", true, L""},
        {L"  C:\\My Folder\\ ", false, L"  C:\\My Folder"},
        {L"C:\\Program Files\\Orvex\\", true, L"C:\\Program Files (x86)\\Orvex"},
        {L"C:\\Program Files\\Orvex\\", false, L"C:\\Program Files\\Orvex"},
        {L"C:\\Program Files\\Program Files\\Orvex", true, L"C:\\Program Files (x86)\\Program Files\\Orvex"},
        {L"C:\\Program Files (x86)\\Orvex", true, L"C:\\Program Files (x86)\\Orvex"},
        {L"C:\\program files\\Orvex", true, L"C:\\program files\\Orvex"},
        // Trimmed first: a folder that is "Program Files" itself keeps its name.
        {L"C:\\Program Files\\", true, L"C:\\Program Files"},
    };
    for (const Case& c : cases) {
        // All rows share one expectation line, so the input path is what tells a failing row from
        // the others.
        SCOPED_TRACE(Narrow(c.path));
        EXPECT_EQ(CleanInstallPath(c.path, c.wow64), c.cleaned);
    }
}

// The buffer is both input and output. The call reads the path from it, cleans it, and writes back
// at most capacity - 1 units and a terminator. With capacity 20, "C:\Program Files\A" (18 units)
// grows to 24 units; 19 of them fit, which ends the copy at "(x", and the length still says 24.
TEST(InstallPathText, BufferFormCutsTheCopyButReportsTheFullLength) {
    struct Case {
        const wchar_t* path;
        uint32_t capacity;
        bool wow64;
        const wchar_t* written;
        // Length of the cleaned text without its terminator, also where the copy is shorter. It
        // counts only what could be read from the buffer: the 15 units of "C:\Orvex\Folder" in a
        // buffer of 8 are read as "C:\Orvex", so 8 is reported.
        uint32_t length;
    };
    const Case cases[] = {
        {L"C:\\Orvex \\\\ ", 32, false, L"C:\\Orvex", 8},
        {L"C:\\Orvex\\Folder", 8, false, L"C:\\Orve", 8},
        {L"C:\\Program Files\\A", 20, true, L"C:\\Program Files (x", 24},
        {L"C:\\A", 5, false, L"C:\\A", 4},
        {L"C:\\AB", 5, false, L"C:\\A", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        // The filler is not a terminator, so a result that ends in the right place was ended on
        // purpose and not by a zero that happened to lie there.
        std::vector<wchar_t> buffer(c.capacity, L'#');
        // std::wstring::copy writes no terminator and returns how many units it wrote.
        const size_t copied = std::wstring(c.path).copy(buffer.data(), c.capacity);
        // A path that fills the buffer, such as the 5 units of "C:\AB" in a capacity of 5, stays
        // unterminated; the call has to stop at the capacity by itself.
        if (copied < c.capacity) buffer[copied] = L'\0';
        // Goes in as the capacity and comes out as the text length, so it is set afresh for each
        // row.
        uint32_t length = c.capacity;
        // Must hold before the next line, which reads the buffer up to a terminator that a refused
        // call might not have written.
        ASSERT_EQ(ResolveInstallPathText(buffer.data(), &length, c.wow64), 0);
        EXPECT_EQ(std::wstring(buffer.data()), c.written);
        EXPECT_EQ(length, c.length);
    }
}

// Four units and no terminator: the text is read as "C:\X", and the last unit then gives way to
// the terminator. The copy ends in a backslash because it is cut after the trim and not trimmed
// again.
TEST(InstallPathText, BufferWithoutTerminatorIsReadOnlyToItsCapacity) {
    std::vector<wchar_t> buffer = {L'C', L':', L'\\', L'X'};
    uint32_t length = static_cast<uint32_t>(buffer.size());
    ASSERT_EQ(ResolveInstallPathText(buffer.data(), &length, false), 0);
    EXPECT_EQ(std::wstring(buffer.data()), L"C:\\");
    EXPECT_EQ(length, 4u);
}

TEST(InstallPathText, MissingArgumentsAreRefused) {
    wchar_t buffer[4] = L"C:";
    uint32_t length = 4;
    EXPECT_EQ(ResolveInstallPathText(nullptr, &length, true), -1);
    EXPECT_EQ(ResolveInstallPathText(buffer, nullptr, true), -1);
    // Without a length the capacity is unknown, so the refused calls must leave the buffer as it
    // was.
    EXPECT_EQ(std::wstring(buffer), L"C:");
}

// The joined path is cut to 255 units, which leaves room for the terminator. A folder of 246 units
// gives 246 + 1 + 7 = 254 and stays whole; one of 250 would give 258 and ends in "\tav."; one of
// 255 leaves no room even for the separator.
TEST(InstallPathText, LibraryPathHasOneSeparatorAndFitsItsBuffer) {
    const std::wstring folder250(250, L'f');
    const std::wstring folder255(255, L'f');
    const std::wstring folder246(246, L'f');
    struct Case {
        std::wstring folder;
        std::wstring expected;
        bool whole;  // still names the library, so it may be loaded
    };
    const Case cases[] = {
        {L"C:\\Orvex", L"C:\\Orvex\\tav.dll", true},
        {folder246, folder246 + L"\\tav.dll", true},
        {folder250, (folder250 + L"\\tav.dll").substr(0, 255), false},
        {folder255, folder255, false},
    };
    for (const Case& c : cases) {
        // The folders are long runs of one letter, so their size is the more readable label.
        SCOPED_TRACE(c.folder.size());
        const std::wstring path = JoinLibraryPath(c.folder, L"tav.dll");
        EXPECT_EQ(path, c.expected);
        // The + 1 counts the terminator, which must fit in the buffer too.
        EXPECT_LE(path.size() + 1, kLibraryPathUnits);
        // A cut path could name some other file, so NamesLibrary must recognise that the library
        // name is no longer whole at its end.
        EXPECT_EQ(NamesLibrary(path, L"tav.dll"), c.whole);
    }
}

// Only a last component spelled exactly "Roaming" is taken off, together with its backslash.
// Another letter case, a trailing backslash, a longer name that ends the same way or a missing
// separator leaves the text unchanged.
TEST(StoragePathText, BaseFolderLiesBesideRoamingOnlyForTheExactName) {
    struct Case {
        const char* appData;
        const char* root;
    };
    const Case cases[] = {
        {"C:\\Users\\u\\AppData\\Roaming", "C:\\Users\\u\\AppData"},
        {"C:\\Users\\u\\AppData\\roaming", "C:\\Users\\u\\AppData\\roaming"},
        {"C:\\Users\\u\\AppData\\ROAMING", "C:\\Users\\u\\AppData\\ROAMING"},
        {"C:\\Users\\u\\AppData\\Roaming\\", "C:\\Users\\u\\AppData\\Roaming\\"},
        {"C:\\Roaming\\u", "C:\\Roaming\\u"},
        {"C:\\NotRoaming", "C:\\NotRoaming"},
        {"\\Roaming", ""},
        {"Roaming", "Roaming"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appData);
        EXPECT_EQ(GetUserDataRoot(c.appData), c.root);
        // The tail is appended without looking at the root: an empty root gives a path that starts
        // with a backslash, and a root that ends in one gives two in a row.
        EXPECT_EQ(BaseFolderText(c.appData), std::string(c.root) + "\\LocalLow\\Orvex\\webapi\\");
    }
}

// A plain prefix comparison in which the final backslash of the base counts. Without it a
// neighbour such as "webapi2" would pass as lying inside. Letter case counts as well, although
// Windows would find the same folder.
TEST(StoragePathText, InsideMeansTheWholeBaseTextByteForByte) {
    const std::string base = "C:\\Users\\u\\AppData\\LocalLow\\Orvex\\webapi\\";
    struct Case {
        std::string path;
        bool inside;
    };
    const Case cases[] = {
        {base, true},
        {base + "ZOR_tokens\\name", true},
        {base.substr(0, base.size() - 1), false},
        {base.substr(0, base.size() - 1) + "2\\name", false},
        {"c:\\users\\u\\appdata\\locallow\\orvex\\webapi\\name", false},
        {"C:\\Users\\u\\AppData\\LocalLow\\Orvex\\", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(StartsWithBasePath(c.path, base), c.inside);
    }
    // Each text starts with the empty text, so an empty base has to be refused on its own;
    // otherwise any path would count as inside.
    EXPECT_FALSE(StartsWithBasePath("C:\\anything", ""));
}

// The walk asks about each folder from the directory up while it is missing,
// and ends at the first that exists (stop) or below the root (no stop).
TEST(StoragePathText, FoldersAreMadeBelowTheNearestExistingOneAndNeverARoot) {
    const std::string share = "\\\\server\\users\\u";
    const std::string base = share + "\\LocalLow\\Orvex\\webapi";
    struct Case {
        std::string directory;
        std::set<std::string> existing;
        // Parents come before their children, since a folder can only be made inside one that
        // exists.
        std::vector<std::string> toCreate;
        // The existing folder at which the walk ends; empty when it went up to the root without
        // finding one.
        std::string stop;
    };
    // For "C:\a\b\c" with "C:\a" present, the walk asks about c, b and a, then lists b and c for
    // creation. Trailing backslashes are dropped, while doubled ones inside stay as written. After
    // "\\?\", the word UNC in either letter case makes server and share part of the root; "UNCLE"
    // is an ordinary first component and is the root by itself.
    const Case cases[] = {
        {"C:\\a\\b\\c", {"C:\\a"}, {"C:\\a\\b", "C:\\a\\b\\c"}, "C:\\a"},
        {"C:\\a\\b\\", {}, {"C:\\a", "C:\\a\\b"}, ""},
        {"C:\\a\\", {}, {"C:\\a"}, ""},
        {"C:\\a\\b", {"C:\\a\\b"}, {}, "C:\\a\\b"},
        {"C:\\a\\b\\c\\d", {"C:\\a", "C:\\a\\b\\c"}, {"C:\\a\\b\\c\\d"}, "C:\\a\\b\\c"},
        {"C:\\a\\\\b\\\\", {}, {"C:\\a", "C:\\a\\\\b"}, ""},
        {"C:\\", {}, {}, ""},
        {"C:", {}, {}, ""},
        {"C:a", {}, {"C:a"}, ""},
        {"\\\\server\\share\\a\\b", {}, {"\\\\server\\share\\a", "\\\\server\\share\\a\\b"}, ""},
        {"\\\\server\\share\\a\\b\\", {"\\\\server\\share\\a"}, {"\\\\server\\share\\a\\b"}, "\\\\server\\share\\a"},
        {base + "\\ZOR_tokens",
         {share},
         {share + "\\LocalLow", share + "\\LocalLow\\Orvex", base, base + "\\ZOR_tokens"},
         share},
        {"\\\\server\\share", {}, {}, ""},
        {"\\\\server\\share\\", {}, {}, ""},
        {"\\\\server", {}, {}, ""},
        {"\\\\", {}, {}, ""},
        {"\\\\?\\C:\\a\\b", {}, {"\\\\?\\C:\\a", "\\\\?\\C:\\a\\b"}, ""},
        {"\\\\?\\C:\\", {}, {}, ""},
        {"\\\\?\\C:", {}, {}, ""},
        {"\\\\?\\", {}, {}, ""},
        {"\\\\?\\UNC\\server\\share\\a\\", {}, {"\\\\?\\UNC\\server\\share\\a"}, ""},
        {"\\\\?\\unc\\server\\share\\a", {}, {"\\\\?\\unc\\server\\share\\a"}, ""},
        {"\\\\?\\UNC\\server\\share", {}, {}, ""},
        {"\\\\?\\UNCLE\\a", {}, {"\\\\?\\UNCLE\\a"}, ""},
        {"\\\\.\\C:\\a", {}, {"\\\\.\\C:\\a"}, ""},
        {"\\\\?\\Volume{1}\\a", {}, {"\\\\?\\Volume{1}\\a"}, ""},
        {"\\a\\", {}, {"\\a"}, ""},
        {"\\", {}, {}, ""},
        {"a\\b", {"a"}, {"a\\b"}, "a"},
        {"", {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        std::vector<std::string> asked;
        // Answers from the row's set and records each question, so that the order and number of
        // the questions can be checked as well as the result. The comparison is exact: a folder
        // asked about with a trailing backslash would count as missing.
        const auto exists = [&](const std::string& folder) {
            asked.push_back(folder);
            return c.existing.count(folder) > 0;
        };
        EXPECT_EQ(FoldersToCreate(c.directory, exists), c.toCreate);
        // The walk goes upwards and creation goes downwards, so the missing folders were asked
        // about in the reverse of the order in which they are made.
        std::vector<std::string> walked(c.toCreate.rbegin(), c.toCreate.rend());
        // The existing folder was asked about too, as the last question.
        if (!c.stop.empty()) walked.push_back(c.stop);
        // Also shows that a root is not asked about: for "C:\" both lists are empty.
        EXPECT_EQ(asked, walked);
    }
}

// An empty text is no exception and becomes a lone backslash, which Windows reads as the root of
// the current drive.
TEST(StoragePathText, FinalBackslashIsAddedOnce) {
    EXPECT_EQ(WithFinalBackslash("C:\\a"), "C:\\a\\");
    EXPECT_EQ(WithFinalBackslash("C:\\a\\"), "C:\\a\\");
    EXPECT_EQ(WithFinalBackslash(""), "\\");
}

// The time read from text handed over whole, and one character at a time.
int64_t TimeOfWhole(const std::string& text) {
    UpdateTimeReader reader;
    reader.Take(text.data(), text.size());
    return reader.Time();
}

// Hands over single characters and stops when the reader wants no more, so blanks, sign and digits
// have to be remembered between calls. The time may be asked for while the number is still open,
// as for "1700000000" with nothing after it.
int64_t TimeOfSingles(const std::string& text) {
    UpdateTimeReader reader;
    for (char c : text)
        if (!reader.Take(&c, 1)) break;
    return reader.Time();
}

// Blanks, then at most one sign, then decimal digits up to the first other character. No digits
// gives 0, and so does a number outside 64 bits, which is not clamped to the limit. "0x1F" gives 0
// because its number ends at the x, and "99999999999999999999 7" does not go on to read the 7.
TEST(UpdateTime, ReadsOneSignedDecimalNumber) {
    struct Case {
        const char* text;
        int64_t value;
    };
    const Case cases[] = {
        {"1700000000", 1700000000},
        {"  \t\r\n\v\f42", 42},
        {"-5", -5},
        {"+7", 7},
        {"-0", 0},
        {"007", 7},
        {"12abc", 12},
        {"1700000000\n9", 1700000000},
        {"1700000000\r\n", 1700000000},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"0x1F", 0},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", 0},
        {"-9223372036854775809", 0},
        {"99999999999999999999 7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TimeOfWhole(c.text), c.value);
        // Both ways of feeding must agree, so where a read happens to split the text cannot change
        // the time.
        EXPECT_EQ(TimeOfSingles(c.text), c.value);
    }
}

// Reading stops where the number ends: what follows it is never asked for.
TEST(UpdateTime, AsksForMoreTextOnlyWhileTheNumberIsOpen) {
    struct Case {
        const char* text;
        // What Take returns: true while another character could still change the number.
        bool wantsMore;
    };
    // Digits alone leave the number open, as more may follow. The twenty nines close it without a
    // following character, because they are already out of range and no further digit could mend
    // that.
    const Case cases[] = {
        {"", true},           {" \n", true},           {"-", true},
        {"1700000000", true}, {"1700000000\n", false}, {"12x", false},
        {"x", false},         {"- ", false},           {"99999999999999999999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UpdateTimeReader reader;
        EXPECT_EQ(reader.Take(c.text, std::strlen(c.text)), c.wantsMore);
    }
    // Once a blank has closed the 42, a later 7 neither extends it to 427 nor replaces it.
    UpdateTimeReader reader;
    ASSERT_FALSE(reader.Take("42 ", 3));
    EXPECT_FALSE(reader.Take("7", 1));
    EXPECT_EQ(reader.Time(), 42);
}

// Two days are 2 * 86400 = 172800 seconds, and exactly that age already counts as overdue. A last
// update later than now does not.
TEST(UpdateTime, OverdueFromTwoDaysOnAndNeverForTheFuture) {
    constexpr int64_t now = 1700000000;
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t now;
        int64_t lastUpdate;
        bool overdue;
    };
    // The last three rows have differences that do not fit in 64 bits, such as max - (-1); a plain
    // signed subtraction would overflow there, so the comparison has to manage without it.
    const Case cases[] = {
        {now, now - 172800, true}, {now, now - 172799, false}, {now, now - 172801, true},
        {now, now, false},         {now, now + 1, false},      {now, 0, true},
        {now, min, true},          {-2, max, false},           {max, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now) + " - " + std::to_string(c.lastUpdate));
        EXPECT_EQ(IsOverdueAt(c.now, c.lastUpdate), c.overdue);
    }
}

// Joins the two halves: text without a number reads as time 0, which is long ago and so overdue.
// 1700000000 - 1699827201 = 172799 is still in time; one second earlier is not.
TEST(UpdateTime, FileTextDecidesTheGate) {
    constexpr int64_t now = 1700000000;
    struct Case {
        const char* text;
        bool overdue;
    };
    const Case cases[] = {
        {"0", true},           {"not-a-number", true}, {"", true}, {"  1699827201", false}, {"  1699827200", true},
        {"1800000000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsOverdueAt(now, TimeOfWhole(c.text)), c.overdue);
    }
}

}  // namespace
