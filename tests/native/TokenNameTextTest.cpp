// Which names token files and their origin folders may have: single names
// that Windows keeps as written inside the token folder.
#include "agent/TokenNameText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace OrvexWebAPI;

// A row shared by the tests of the name predicates.
struct NameCase {
    std::string name;
    // The answer expected from whichever predicate the test calls, not just from IsSingleName.
    bool single;
};

// Refused are names Windows would change or read as something else: those ending in a dot or
// blank, those with separators, wildcards or control characters, and device names. A device name
// counts in any letter case and also before an extension, so "nul.tar.gz" is refused, while
// "COM10" and "xNUL" are ordinary names. The bytes B9, B2 and B3 are superscript digits in Latin-1
// and count as port numbers. Length is not judged here.
TEST(TokenNameText, SingleNamesAreThoseWindowsKeepAsWritten) {
    const NameCase cases[] = {
        {"token", true},
        {"Token.bin", true},
        {"https_bank.example", true},
        {"https_bank.example_8443", true},
        {"https_b\xFC"
         "cher.example",
         true},
        {" lead", true},
        {"a b", true},
        {".hidden", true},
        {"..a", true},
        {"a..b", true},
        {"CONSOLE", true},
        {"COM10", true},
        {"LPT", true},
        {"xNUL", true},
        {"NULx.txt", true},
        {"http_con", true},
        {"COM\xB4", true},
        {std::string(300, 'a'), true},
        {"", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"token.", false},
        {"token ", false},
        {"token. ", false},
        {" ", false},
        {"a\\b", false},
        {"a/b", false},
        {"file_C_\\pages\\x.html", false},
        {"..\\..\\x", false},
        {"C:", false},
        {"token:stream", false},
        {"http_[_:1]:8080", false},
        {"*", false},
        {"tok?n", false},
        {"https_??????.example", false},
        {"a<b", false},
        {"a>b", false},
        {"a\"b", false},
        {"a|b", false},
        {"tab\there", false},
        {"line\nfeed", false},
        {"\x1F", false},
        {std::string("nul\0x", 5), false},
        {"CON", false},
        {"con", false},
        {"Nul", false},
        {"PRN", false},
        {"aux", false},
        {"NUL.txt", false},
        {"nul.tar.gz", false},
        {"CON .txt", false},
        {"AUX  ", false},
        {"COM1", false},
        {"com9.log", false},
        {"COM0", false},
        {"LPT1", false},
        {"lpt5.x", false},
        {"COM\xB9", false},
        {"LPT\xB2.txt", false},
        {"lpt\xB3", false},
    };
    for (const NameCase& c : cases) {
        // PrintToString escapes control characters and the embedded zero, which would garble the
        // trace as they stand.
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(IsSingleName(c.name), c.single);
    }
}

// Adds one rule to the single names: no dot in front. "..a" and ".hidden" pass IsSingleName and
// are refused here.
TEST(TokenNameText, TokenFileNamesAreSingleNamesWithoutLeadingDot) {
    const NameCase cases[] = {
        {"token", true}, {"a.b", true}, {"a.", false},  {".hidden", false},
        {"..a", false},  {".", false},  {"CON", false}, {"a/b", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsTokenFileName(c.name), c.single);
    }
}

// Adds a limit of 127 bytes to the single names; a leading dot stays allowed, unlike for token
// files.
TEST(TokenNameText, StorableOriginsAreSingleNamesBelow128Bytes) {
    const NameCase cases[] = {
        {"https_bank.example", true},
        {".origin", true},
        {std::string(127, 'o'), true},
        {std::string(128, 'o'), false},
        {"file_C_\\pages\\x.html", false},
        {"http_[_:1]:8080", false},
        {"", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsStorableOrigin(c.name), c.single);
    }
}

// Two conditions must hold together. Only ASCII letters, digits, dot, hyphen and underscore are
// allowed, which refuses the \xFC that a single name may hold. The result must also be a single
// name, which refuses "nul.example" although its characters are all allowed.
TEST(TokenNameText, BindingDomainsMatchTheirPatternAndAreSingleNames) {
    const NameCase cases[] = {
        {"bank.example", true},
        {"https_bank.example_8443", true},
        {"A-Z_a-z.0-9", true},
        {".example", true},
        {std::string(127, 'd'), true},
        {std::string(128, 'd'), false},
        {"", false},
        {"bank example", false},
        {"bank/example", false},
        {"bank:example", false},
        {"b\xFC"
         "cher.example",
         false},
        {"..", false},
        {".", false},
        {"bank.example.", false},
        {"nul.example", false},
        {"COM1", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsBindingDomain(c.name), c.single);
    }
}

// Only the letters A to Z are folded. "@" and "`", like "[" and "{", differ by 0x20 just as upper
// and lower case letters do, so folding by that bit alone would wrongly join them. The bytes \xFC
// and \xDC stay apart too.
TEST(TokenNameText, FoldersDifferingInLetterCaseAreOne) {
    const struct {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        {"https_bank.example", "https_bank.example", true},
        {"https_bank.example", "HTTPS_Bank.Example", true},
        {"https_bank.example", "https_bank.example_443", false},
        {"https_bank.example", "https_bank.exampl", false},
        {"a_b", "a-b", false},
        {"\xFC", "\xDC", false},
        {"@", "`", false},
        {"[", "{", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " | " + c.second);
        EXPECT_EQ(NameTheSameFolder(c.first, c.second), c.same);
        // The answer must not depend on which name comes first.
        EXPECT_EQ(NameTheSameFolder(c.second, c.first), c.same);
    }
}

}  // namespace
