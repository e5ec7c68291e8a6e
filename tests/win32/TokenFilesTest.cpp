// Token files on real files below a scratch profile: where a store puts the
// token, what each failure answers and leaves on disk, which file a load or
// delete finds, and that no origin or name reaches outside its folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TokenTestSupport.h"
#include "agent/TokenFiles.h"
#include "framework/Owners.h"

namespace {

using namespace TokenTesting;
using Text = std::optional<std::string>;

// Drives storing, loading, deleting and listing of token files through small wrappers that return
// a plain string or a sorted list, so that a table row can hold the expected answer. A typical
// case lays out files with Place, makes its calls and then compares the whole base folder with
// OnDisk, which also catches stray or changed files. Tokens and Bound build the expected paths: an
// unbound token lies directly in ZOR_tokens, a bound one in a folder named after its origin. In
// the tables, code 18 answers a name already taken, 19 an unusable name or origin on a store, and
// 20 a token not found.
const std::string kOrigin = "https_bank.example";
const std::string kPartner = "partner.example";

// Keeps a missing origin (null) apart from an empty one (""), which the calls answer differently.
// The pointer is valid only while the optional passed in lives.
const char* Pointer(const Text& text) { return text ? text->c_str() : nullptr; }

// The default token is SomeToken, so rows that place OtherToken beforehand can tell an untouched
// file from an overwritten one.
std::string Store(const Text& origin, const Text& bindingDomain, const std::string& name,
                  const std::string& token = SomeToken()) {
    return OutcomeOf([&] {
        OrvexWebAPI::StoreTokenFile(Pointer(origin), Pointer(bindingDomain), name.c_str(),
                                    reinterpret_cast<const uint8_t*>(token.data()),
                                    static_cast<uint16_t>(token.size()));
    });
}

// The token read, or the outcome of a failed load.
std::string Load(const Text& origin, const std::string& name) {
    std::string token;
    const std::string outcome = OutcomeOf([&] {
        std::unique_ptr<uint8_t[]> bytes;
        const uint32_t size = OrvexWebAPI::LoadTokenFile(Pointer(origin), name.c_str(), bytes);
        // The copy is made inside the lambda because the buffer is freed when the lambda ends.
        token.assign(reinterpret_cast<const char*>(bytes.get()), size);
    });
    // An empty token therefore comes back as "", which differs from every failure text the tables
    // expect.
    return outcome == "ok" ? token : outcome;
}

std::string Delete(const Text& origin, const std::string& name) {
    return OutcomeOf([&] { OrvexWebAPI::DeleteTokenFile(Pointer(origin), name.c_str()); });
}

// Sorted so that the tests do not depend on the order in which the folder is read. There is no
// OutcomeOf here: a listing that throws fails the test, even for an unusable origin.
std::vector<std::string> Listed(const Text& origin) {
    std::vector<std::string> names;
    OrvexWebAPI::ListTokenFiles(Pointer(origin), names);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Tokens(const std::string& relative) { return "ZOR_tokens\\" + relative; }
// For example, Bound("partner.example", "c") gives "ZOR_tokens\partner.example\c".
std::string Bound(const std::string& origin, const std::string& name) { return Tokens(origin + "\\" + name); }

// Adds a reset between table rows to the base fixture, since one test runs many rows and a file
// left by one would change the answer of the next.
class TokenFilesTest : public BaseFolderTest {
protected:
    // Starts the case with exactly these files below the base folder.
    void Place(const Files& files) {
        // Called by hand to clear away the previous row. The framework calls it once more after
        // the test, so it has to bear repeated calls.
        TearDown();
        for (const auto& [path, content] : files) PlaceFile(Path(path), content);
    }
};

TEST_F(TokenFilesTest, StorePutsTheWholeTokenInEachFolderItIsBoundTo) {
    // 127 bytes is the longest origin or binding domain accepted; the table of failed stores has
    // the same rows with 128, which answer code 19.
    const std::string origin127(127, 'o');
    const std::string domain127(127, 'd');
    // 65535 is the highest size a 16-bit length can carry, so this token goes through Store's cast
    // without being cut.
    const std::string largest(65535, '\xA5');
    const struct {
        const char* label;
        Text origin;
        Text bindingDomain;
        std::string name;
        std::string token;
        Files files;
    } cases[] = {
        {"unbound", {}, {}, "token", SomeToken(), {{Tokens("token"), SomeToken()}}},
        {"bound to the page", kOrigin, {}, "Token.bin", SomeToken(), {{Bound(kOrigin, "Token.bin"), SomeToken()}}},
        {"bound to the page and a binding domain",
         kOrigin,
         kPartner,
         "token",
         SomeToken(),
         {{Bound(kOrigin, "token"), SomeToken()}, {Bound(kPartner, "token"), SomeToken()}}},
        {"a binding domain without a page origin is not used",
         {},
         kPartner,
         "token",
         SomeToken(),
         {{Tokens("token"), SomeToken()}}},
        {"a binding domain naming the page's own folder in other letter case",
         kOrigin,
         "HTTPS_Bank.Example",
         "token",
         SomeToken(),
         {{Bound(kOrigin, "token"), SomeToken()}}},
        {"an empty token", kOrigin, {}, "empty", "", {{Bound(kOrigin, "empty"), ""}}},
        {"the largest token", {}, {}, "large", largest, {{Tokens("large"), largest}}},
        {"an origin and a binding domain of 127 bytes",
         origin127,
         domain127,
         "token",
         SomeToken(),
         {{Bound(origin127, "token"), SomeToken()}, {Bound(domain127, "token"), SomeToken()}}},
        {"a name with blanks, dots and letters beyond ASCII",
         kOrigin,
         {},
         " a.b c\xE9",
         SomeToken(),
         {{Bound(kOrigin, " a.b c\xE9"), SomeToken()}}},
    };
    // In the row where the binding domain is "HTTPS_Bank.Example", both folders are one and the
    // same on Windows. A second write there would find the name taken and answer code 18, so "ok"
    // with a single file shows that the folder is written once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Place({});
        EXPECT_EQ(Store(c.origin, c.bindingDomain, c.name, c.token), "ok");
        EXPECT_EQ(OnDisk(), c.files);
    }
}

TEST_F(TokenFilesTest, AFailedStoreAnswersItsCodeAndChangesNothingBeforeIt) {
    // What remains when only the binding domain fails. The page's copy is written first and is not
    // taken back, so a store can answer a failure and still leave a token behind.
    const Files originCopy = {{Bound(kOrigin, "token"), SomeToken()}};
    const struct {
        const char* label;
        Files before;
        Text origin;
        Text bindingDomain;
        std::string name;
        std::string outcome;
        Files after;
    } cases[] = {
        {"a backslash in the name", {}, kOrigin, {}, "a\\b", "code 19", {}},
        {"a slash in the name", {}, {}, {}, "a/b", "code 19", {}},
        {"the name \".\"", {}, kOrigin, {}, ".", "code 19", {}},
        {"the name \"..\"", {}, {}, {}, "..", "code 19", {}},
        {"an origin of 128 bytes", {}, std::string(128, 'o'), {}, "token", "code 19", {}},
        {"a binding domain of 128 bytes, after the page's copy",
         {},
         kOrigin,
         std::string(128, 'd'),
         "token",
         "code 19",
         originCopy},
        {"a binding domain with a blank", {}, kOrigin, "partner example", "token", "code 19", originCopy},
        {"a binding domain with a slash", {}, kOrigin, "partner/example", "token", "code 19", originCopy},
        {"the binding domain \"..\"", {}, kOrigin, "..", "token", "code 19", originCopy},
        {"the binding domain \".\"", {}, kOrigin, ".", "token", "code 19", originCopy},
        {"a binding domain with a final dot", {}, kOrigin, "partner.example.", "token", "code 19", originCopy},
        {"a binding domain naming a device", {}, kOrigin, "nul.example", "token", "code 19", originCopy},
        {"the same bound name again",
         {{Bound(kOrigin, "token"), OtherToken()}},
         kOrigin,
         {},
         "token",
         "code 18",
         {{Bound(kOrigin, "token"), OtherToken()}}},
        {"the same unbound name again",
         {{Tokens("token"), OtherToken()}},
         {},
         {},
         "token",
         "code 18",
         {{Tokens("token"), OtherToken()}}},
        {"a bound name differing only in letter case",
         {{Bound(kOrigin, "Token"), OtherToken()}},
         kOrigin,
         {},
         "token",
         "code 18",
         {{Bound(kOrigin, "Token"), OtherToken()}}},
        {"an unbound name differing only in letter case",
         {{Tokens("TOKEN"), OtherToken()}},
         {},
         {},
         "token",
         "code 18",
         {{Tokens("TOKEN"), OtherToken()}}},
        {"the origin's folder spelt in other letter case",
         {{Bound("HTTPS_BANK.EXAMPLE", "token"), OtherToken()}},
         kOrigin,
         {},
         "token",
         "code 18",
         {{Bound("HTTPS_BANK.EXAMPLE", "token"), OtherToken()}}},
        {"the binding domain's folder has the name, in other letter case",
         {{Bound(kPartner, "TOKEN"), OtherToken()}},
         kOrigin,
         kPartner,
         "token",
         "code 18",
         {{Bound(kPartner, "TOKEN"), OtherToken()}, {Bound(kOrigin, "token"), SomeToken()}}},
        {"the origin's folder cannot be created",
         {{"ZOR_tokens", OtherToken()}},
         kOrigin,
         {},
         "token",
         "Failed to create directory",
         {{"ZOR_tokens", OtherToken()}}},
        // A page may store an unbound token under an origin's name.
        {"a file in the origin's folder's place",
         {{Tokens(kOrigin), OtherToken()}},
         kOrigin,
         {},
         "token",
         "Failed to create directory",
         {{Tokens(kOrigin), OtherToken()}}},
        {"a file in the binding domain's folder's place, after the page's copy",
         {{Tokens(kPartner), OtherToken()}},
         kOrigin,
         kPartner,
         "token",
         "Failed to create directory",
         {{Tokens(kPartner), OtherToken()}, {Bound(kOrigin, "token"), SomeToken()}}},
        // Wine keeps the name in UTF-8, which takes it over the 255 bytes a
        // Linux name may have.
        {"a name the file system cannot take", {}, {}, {}, std::string(128, '\xE9'), "code 21", {}},
        {"a name the file system cannot take, bound", {}, kOrigin, {}, std::string(128, '\xE9'), "code 21", {}},
    };
    // The rows with files in place cover three kinds of clash: the name is taken in the same or
    // another letter case, the folder exists in another letter case, or a plain file stands where
    // a folder is needed. Whatever was there before must come out with its old content and its old
    // spelling.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Place(c.before);
        EXPECT_EQ(Store(c.origin, c.bindingDomain, c.name), c.outcome);
        EXPECT_EQ(OnDisk(), c.after);
    }
}

// The source bytes cannot all be read, so the write fails after the name has been accepted. A
// partly written file left under that name would block the token for good, as a later store would
// answer code 18.
TEST_F(TokenFilesTest, AWriteFailingPartWayLeavesNoFileAndTheRetryStores) {
    const PartlyUnreadableBytes unreadable;
    const struct {
        const char* label;
        Text origin;
        Files stored;
    } cases[] = {
        {"unbound", {}, {{Tokens("token"), SomeToken()}}},
        {"bound", kOrigin, {{Bound(kOrigin, "token"), SomeToken()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Place({});
        const std::string outcome = OutcomeOf([&] {
            // Calls the function directly because Store takes its bytes from a string, which is
            // always readable in full.
            OrvexWebAPI::StoreTokenFile(Pointer(c.origin), nullptr, "token", unreadable.data(), unreadable.length());
        });
        EXPECT_EQ(outcome, "code 13");
        EXPECT_EQ(OnDisk(), Files{});
        // Uses the same name in the same folder without a reset, so "ok" proves that the failed
        // attempt left nothing in the way.
        EXPECT_EQ(Store(c.origin, {}, "token"), "ok");
        EXPECT_EQ(OnDisk(), c.stored);
    }
}

// Load looks in the origin's folder first and then falls back to the unbound token; delete has no
// such fallback. With only the unbound token on disk, a load returns it while a delete answers
// code 20 and leaves it there. A page can thus read an unbound token but not remove it.
TEST_F(TokenFilesTest, LoadAndDeleteFindOnlyTheFileOfExactlyThatName) {
    const struct {
        const char* label;
        Files before;
        std::string name;
        // Holds either the token's bytes or the failure text, as Load returns them through one
        // string.
        std::string loaded;
        std::string deleted;
        Files after;  // after the delete
    } cases[] = {
        {"bound", {{Bound(kOrigin, "token"), SomeToken()}}, "token", SomeToken(), "ok", {}},
        {"unbound only",
         {{Tokens("token"), SomeToken()}},
         "token",
         SomeToken(),
         "code 20",
         {{Tokens("token"), SomeToken()}}},
        {"bound before unbound",
         {{Bound(kOrigin, "token"), OtherToken()}, {Tokens("token"), SomeToken()}},
         "token",
         OtherToken(),
         "ok",
         {{Tokens("token"), SomeToken()}}},
        {"bound in other letter case",
         {{Bound(kOrigin, "Token"), SomeToken()}},
         "token",
         "code 20",
         "code 20",
         {{Bound(kOrigin, "Token"), SomeToken()}}},
        {"a bound name in other letter case, unbound in this one",
         {{Bound(kOrigin, "Token"), OtherToken()}, {Tokens("token"), SomeToken()}},
         "token",
         SomeToken(),
         "code 20",
         {{Bound(kOrigin, "Token"), OtherToken()}, {Tokens("token"), SomeToken()}}},
        {"unbound in other letter case",
         {{Tokens("TOKEN"), SomeToken()}},
         "token",
         "code 20",
         "code 20",
         {{Tokens("TOKEN"), SomeToken()}}},
        {"in another origin's folder",
         {{Bound(kPartner, "token"), SomeToken()}},
         "token",
         "code 20",
         "code 20",
         {{Bound(kPartner, "token"), SomeToken()}}},
        {"nowhere", {}, "token", "code 20", "code 20", {}},
        {"an empty token", {{Bound(kOrigin, "empty"), ""}}, "empty", "", "ok", {}},
        // The search would find the inner file, which is not the one at the name's path.
        {"a sub-folder of that name holding a file of that name, and the unbound token",
         {{Bound(kOrigin, "token\\token"), OtherToken()}, {Tokens("token"), SomeToken()}},
         "token",
         SomeToken(),
         "code 20",
         {{Bound(kOrigin, "token\\token"), OtherToken()}, {Tokens("token"), SomeToken()}}},
        {"an unbound folder of that name holding a file of that name",
         {{Tokens("token\\token"), OtherToken()}},
         "token",
         "code 20",
         "code 20",
         {{Tokens("token\\token"), OtherToken()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Place(c.before);
        // The load has to come first, since the delete may remove the very file it reads. A load
        // that changed the disk would show up in the comparison below.
        EXPECT_EQ(Load(kOrigin, c.name), c.loaded);
        EXPECT_EQ(Delete(kOrigin, c.name), c.deleted);
        EXPECT_EQ(OnDisk(), c.after);
    }
}

// The file is found in both rows, so the answer has to be the failure of the delete itself and not
// code 20.
TEST_F(TokenFilesTest, ADeleteTheFileSystemRefusesKeepsTheFile) {
    const struct {
        const char* label;
        bool readOnly;
    } cases[] = {{"held open without delete sharing", false}, {"read-only", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Place({{Bound(kOrigin, "token"), SomeToken()}});
        const std::string path = Path(Bound(kOrigin, "token"));
        OrvexWebAPI::UniqueFile held;
        if (c.readOnly) {
            // Windows refuses to delete a file with this attribute. It is not cleared again here,
            // so the fixture's clean-up meets a read-only file.
            ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
        } else {
            // Sharing only for reading makes Windows refuse a delete by anyone else for as long as
            // this handle is open.
            held.reset(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            // Stops the test at once, because without the handle the delete would succeed and the
            // check below would mislead.
            ASSERT_TRUE(held);
        }
        EXPECT_EQ(Delete(kOrigin, "token"), "Failed to delete file");
        // Closes the handle before the disk is read; in the read-only row there is none and this
        // does nothing.
        held.reset();
        EXPECT_EQ(OnDisk(), (Files{{Bound(kOrigin, "token"), SomeToken()}}));
    }
}

TEST_F(TokenFilesTest, TheListingIsTheOriginsFolder) {
    Place({{Bound(kOrigin, "b"), SomeToken()},
           {Bound(kOrigin, "a"), SomeToken()},
           {Bound(kOrigin, ".zt12.tmp"), SomeToken()},
           {Bound(kOrigin, "sub\\inner"), SomeToken()},
           {Bound(kPartner, "c"), SomeToken()},
           {Tokens("d"), SomeToken()}});
    // The name starting with a dot is left out. The sub-folder appears under its own name, but the
    // file inside it does not, and neither do the unbound token "d" and the partner's "c".
    EXPECT_EQ(Listed(kOrigin), (std::vector<std::string>{"a", "b", "sub"}));
    EXPECT_EQ(Listed(kPartner), std::vector<std::string>{"c"});
    // An origin that has never stored anything gives an empty list, not an error.
    EXPECT_EQ(Listed(std::string("never.example")), std::vector<std::string>{});
    // Names are added after those already in the vector, so a caller wanting only this origin's
    // names must pass an empty one.
    std::vector<std::string> names = {"kept"};
    OrvexWebAPI::ListTokenFiles(kPartner.c_str(), names);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "c"}));
}

// Each origin as a page or script could make it, and what its folder would
// reach: nothing is stored, removed or listed through it, and a load finds
// the unbound token only.
TEST_F(TokenFilesTest, AnOriginThatIsNoSingleNameReachesOnlyTheUnboundToken) {
    // The two tokens differ so that a load shows which file it read: OtherToken is the unbound
    // one, SomeToken lies where the first origin would lead if its backslashes were followed. The
    // other two files lie outside ZOR_tokens, as targets for origins that climb.
    const Files before = {
        {"updater\\update_optin_time", "1700000000"},
        {"lastUpdatewin32-ie", "1700000000"},
        {Tokens("token"), OtherToken()},
        {Tokens("file_C_\\pages\\login.html\\token"), SomeToken()},
    };
    const struct {
        std::string origin;
        std::string name;
        std::string loaded;
    } cases[] = {
        {"file_C_\\pages\\login.html", "token", OtherToken()},
        {"file_C_\\a\\..\\..\\..\\updater", "update_optin_time", "code 20"},
        {"file_C_\\a\\..\\..\\..\\updater\\", "update_optin_time", "code 20"},
        {"..", "lastUpdatewin32-ie", "code 20"},
        {".", "token", OtherToken()},
        {"", "token", OtherToken()},
        {"http_[_:1]:8080", "token", OtherToken()},
        {"https_??????.example", "token", OtherToken()},
        {"*", "token", OtherToken()},
        {"http_bank.example.", "token", OtherToken()},
        {"http_bank.example ", "token", OtherToken()},
        {"CON", "token", OtherToken()},
        {"aux.example", "token", OtherToken()},
        {"COM1", "token", OtherToken()},
        {"tab\tin", "token", OtherToken()},
        {"http_[_:1]:8080", "missing", "code 20"},
    };
    // One look at the disk after all the calls is enough, since none of them may change anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        Place(before);
        EXPECT_EQ(Store(c.origin, {}, c.name), "code 19");
        // A usable binding domain does not rescue an unusable origin: the store fails before any
        // copy is written, so the partner's folder must not appear either.
        EXPECT_EQ(Store(c.origin, kPartner, c.name), "code 19");
        EXPECT_EQ(Load(c.origin, c.name), c.loaded);
        // The unbound token just loaded must not be deleted through such an origin, so the answer
        // is code 20 even where the load succeeded.
        EXPECT_EQ(Delete(c.origin, c.name), "code 20");
        EXPECT_EQ(Listed(c.origin), std::vector<std::string>{});
        EXPECT_EQ(OnDisk(), before);
    }
    // The last row's files are still in place. Without any origin, even the unbound token is not
    // found, unlike with the empty origin "" in the table, which does load it.
    EXPECT_EQ(Load(std::nullopt, "token"), "code 20");
    EXPECT_EQ(Delete(std::nullopt, "token"), "code 20");
    EXPECT_EQ(Listed(std::nullopt), std::vector<std::string>{});
}

// Names Windows would take for another file, a device or a stream, and names
// the listing and the search would never show again.
TEST_F(TokenFilesTest, ANameThatIsNoSingleNameReachesNothing) {
    // These are the files that a loosely handled name would hit. Windows drops a final dot or
    // blank, so "token." means token; "token::$DATA" is that file's own content; and "..\token"
    // leads from the origin's folder to the unbound token.
    const Files before = {
        {Bound(kOrigin, "token"), SomeToken()},
        {Bound(kOrigin, ".hidden"), SomeToken()},
        {Tokens("token"), SomeToken()},
    };
    // ".hidden" is refused although a file of exactly that name exists, because the listing leaves
    // out names that start with a dot.
    const char* const names[] = {
        "token.", "token ", "token. .", "token:stream", "token::$DATA", "NUL",       "nul.txt", "CON", "prn.bin",
        "AUX",    "COM1",   "com9.x",   "LPT1",         "lpt9",         "*",         "tok?n",   "t*",  "<token>",
        "a|b",    "a\"b",   "tab\t",    "\x01",         ".hidden",      "..\\token", "..",      "",
    };
    for (const char* name : names) {
        // PrintToString escapes control characters such as the tab and \x01, which keeps the
        // failing name readable in the output.
        SCOPED_TRACE(testing::PrintToString(std::string(name)));
        Place(before);
        // Stores are tried with and without an origin because the name has to be checked on both
        // paths. A refused name answers code 19 when storing but code 20 when loading or deleting,
        // as if no such token existed.
        EXPECT_EQ(Store(kOrigin, {}, name), "code 19");
        EXPECT_EQ(Store(std::nullopt, {}, name), "code 19");
        EXPECT_EQ(Load(kOrigin, name), "code 20");
        // With an unusable origin, only the fallback to the unbound token is left, and that has to
        // refuse the name too.
        EXPECT_EQ(Load(std::string("http_[_:1]:8080"), name), "code 20");
        EXPECT_EQ(Delete(kOrigin, name), "code 20");
        EXPECT_EQ(OnDisk(), before);
    }
    // A null name is answered like any other unusable name. The missing bytes are not the cause to
    // look for, as their length is 0 and an empty token can be stored.
    EXPECT_EQ(OutcomeOf([] { OrvexWebAPI::StoreTokenFile(nullptr, nullptr, nullptr, nullptr, 0); }), "code 19");
    EXPECT_EQ(Load(kOrigin, ""), "code 20");
}

}  // namespace
