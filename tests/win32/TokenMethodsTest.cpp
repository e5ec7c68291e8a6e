// The page's token files through the control: the two methods with the page
// origin their site gives, the two agent operations under them, and their
// log lines.
#include <windows.h>
#include <urlmon.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "TokenTestSupport.h"
#include "agent/CZORPluginTAV.h"
#include "agent/TokenFiles.h"
#include "control/PageOrigin.h"
#include "control/zorPlugin.h"
#include "framework/Owners.h"
#include "support/ChildMode.h"
#include "support/ControlTestSite.h"
#include "support/DispatchProperty.h"
#include "support/ScratchAppData.h"

namespace {

using namespace TokenTesting;
using Microsoft::WRL::ComPtr;
using OrvexWebAPI::CzorPlugin;
using OrvexWebAPI::CZORPluginTAV;
using OrvexWebAPI::JSObject;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueVariant;

constexpr RECT kPlace{0, 0, 100, 100};
constexpr char kOrigin[] = "https_bank.example";

// The first call measures and the second converts. The length is passed explicitly, so no
// terminator is counted, and empty text gives size 0 and an empty string. With no flags set, a
// letter outside the ANSI code page may come out as a lookalike or as "?", which is good enough
// for trace labels.
std::string Ansi(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &ansi[0], size, nullptr, nullptr);
    return ansi;
}

// Takes its own copy to sort, so expectations do not depend on the order in which the names were
// listed. The sort is by byte, which puts capitals first: "second" and "Token" become "[Token,
// second]", and no names give "[]".
std::string Joined(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return "[" + text + "]";
}

// A result as script reads it: "null", or its codes and names, e.g.
// "0 0 [a, b]" ("-" for a code that is not there).
std::string Described(const VARIANT& result) {
    if (result.vt == VT_NULL) return "null";
    if (result.vt != VT_DISPATCH || result.pdispVal == nullptr) return "not an object";
    IDispatch* object = result.pdispVal;
    std::string text;
    for (const wchar_t* code : {L"pluginRetCode", L"fnRetCode"}) {
        UniqueVariant value;
        // A code counts as present only as a VT_I4. A missing property or another type shows as
        // "-", so "13 -" stays distinct from "13 0".
        const bool present = SUCCEEDED(ZorTest::ReadProperty(object, code, value)) && value->vt == VT_I4;
        text += (text.empty() ? "" : " ") + (present ? std::to_string(value->lVal) : std::string("-"));
    }
    UniqueVariant list;
    // Deletion results carry no list, so their text ends after the two codes, as in "20 0". An
    // empty list reads "0 0 []" instead.
    if (FAILED(ZorTest::ReadProperty(object, L"tokenFileNames", list))) return text;
    if (list->vt != VT_DISPATCH) return text + " tokenFileNames not an object";
    UniqueVariant length;
    if (FAILED(ZorTest::ReadProperty(list->pdispVal, L"length", length)) || length->vt != VT_I4)
        return text + " tokenFileNames without length";
    std::vector<std::string> names;
    for (LONG i = 0; i < length->lVal; ++i) {
        UniqueVariant name;
        ZorTest::ReadProperty(list->pdispVal, std::to_wstring(i).c_str(), name);
        // An element of the wrong type keeps its place as a marker, so it shows up in the
        // comparison instead of shortening the list.
        names.push_back(name->vt == VT_BSTR ? Ansi(ZorTest::TextOf(*name.get())) : "<not a string>");
    }
    return text + " " + Joined(names);
}

// A result of an operation, described as script would read it.
std::string Described(JSObject& result) {
    std::string text = std::to_string(result.Property("pluginRetCode").ToInt()) + " " +
                       std::to_string(result.Property("fnRetCode").ToInt());
    // Same text form as for a VARIANT, except that both codes are read without a check for their
    // presence. The list stays optional because DelTokens sets none.
    if (!result.HasProperty("tokenFileNames")) return text;
    JSObject& list = result.Property("tokenFileNames");
    if (list.Kind() != JSObject::Array) return text + " tokenFileNames not an Array";
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.ElementCount(); ++i) {
        JSObject& name = list.Element(i);
        names.push_back(name.Kind() == JSObject::String ? name.GetString() : "<not a String>");
    }
    return text + " " + Joined(names);
}

// A control sited by a container whose moniker is given (or none).
class SitedControl {
public:
    explicit SitedControl(ComPtr<IMoniker> moniker, bool sited = true) {
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_HRESULT_SUCCEEDED(
            CzorPlugin::CreateInstance(nullptr, IID_IzorPlugin, reinterpret_cast<void**>(plugin_.GetAddressOf())));
        EXPECT_HRESULT_SUCCEEDED(plugin_.As(&object_));
        // Without a site, site_ stays null and SetClientSite is not called, which is the state of
        // a control that was created but never embedded.
        if (sited) {
            site_ = ZorTest::ControlTestSite::Make(nullptr, kPlace, std::move(moniker));
            EXPECT_HRESULT_SUCCEEDED(object_->SetClientSite(site_.Get()));
        }
    }
    // Detaches the control while site_ is still held, since the members are released only after
    // this body. Controls are locals of the test body, so this also happens before TearDown closes
    // OLE.
    ~SitedControl() { object_->SetClientSite(nullptr); }

    IOleClientSite* site() const { return site_.Get(); }

    std::string Enumerate() const {
        UniqueVariant result;
        // The call itself has to succeed even where the answer is a failure: errors reach script
        // as codes in the result, not as an HRESULT.
        EXPECT_HRESULT_SUCCEEDED(plugin_->tavEnumerateTokensDomainBinding(result.get()));
        return Described(*result.get());
    }
    std::string Delete(const wchar_t* name) const {
        // A null name is passed on as a null BSTR, while L"" becomes an allocated BSTR of length
        // 0, so the two cases reach the control as different arguments.
        const UniqueBstr text(name ? SysAllocString(name) : nullptr);
        UniqueVariant result;
        EXPECT_HRESULT_SUCCEEDED(plugin_->tavDeleteTokenDomainBinding(text.get(), result.get()));
        return Described(*result.get());
    }

private:
    ComPtr<IzorPlugin> plugin_;
    ComPtr<IOleObject> object_;
    ComPtr<ZorTest::ControlTestSite> site_;
};

ComPtr<IMoniker> PageAddress(const wchar_t* address) {
    ComPtr<IMoniker> moniker;
    EXPECT_HRESULT_SUCCEEDED(CreateURLMoniker(nullptr, address, &moniker));
    return moniker;
}

std::wstring Wide(const std::string& text) {
    // The spare character keeps the buffer from being empty. The resize then cuts it to the count
    // that was converted, so an empty name gives an empty string.
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &wide[0], wide.size())));
    return wide;
}

class TokenMethodsTest : public BaseFolderTest {
protected:
    void SetUp() override {
        // The folder is emptied before OLE starts, and TearDown undoes the two steps in reverse
        // order.
        BaseFolderTest::SetUp();
        ASSERT_HRESULT_SUCCEEDED(OleInitialize(nullptr));
    }
    void TearDown() override {
        OleUninitialize();
        BaseFolderTest::TearDown();
    }
    void Place(const Files& files) {
        // Empties the base folder between the cases of one test. The call must stay qualified: a
        // plain TearDown() would run the override above and close OLE in the middle of the test.
        BaseFolderTest::TearDown();
        for (const auto& [path, content] : files) PlaceFile(Path(path), content);
    }
};

// The page addresses a page may have, their origin names under this
// platform's URL moniker, and whether that is one folder name for tokens.
TEST_F(TokenMethodsTest, ThePageOriginChoosesTheFolderOnlyWhenItIsOneName) {
    // Files outside every origin folder, which each case must leave as they are. The first is also
    // the target of the case whose address climbs out of the token folder.
    const Files others = {
        {"updater\\update_optin_time", "1700000000"},
        {"ZOR_tokens\\token", "unbound"},
    };
    const struct {
        const wchar_t* address;
        std::string origin;
        bool usable;
        std::string name;
    } cases[] = {
        {L"https://bank.example/login?x=1", "https_bank.example", true, "token"},
        {L"http://user:pw@Example.COM:8080/a/b?c", "http_example.com_8080", true, "token"},
        {L"https://b\u00FCcher.example/",
         "https_b\xFC"
         "cher.example",
         true, "token"},
        {L"https://xn--bcher-kva.example/", "https_xn--bcher-kva.example", true, "token"},
        {L"https://\u043F\u0440\u0438\u043C\u0435\u0440.example/", "https_??????.example", false, "token"},
        {L"https://b\u0101nk.example/", "https_b?nk.example", false, "token"},
        {L"https://\uFF42\uFF41\uFF4E\uFF4B.example/", "https_????.example", false, "token"},
        {L"http://[::1]:8080/x", "http_[_:1]:8080", false, "token"},
        {L"https://[2001:db8::7]/", "https_[2001_db8::7]", false, "token"},
        {L"file:///C:/pages/login.html", "file_C_\\pages\\login.html", false, "token"},
        {L"file:///C:/a/../../../updater", "file_C_\\a\\..\\..\\..\\updater", false, "update_optin_time"},
        {L"http://bank.example./", "http_bank.example.", false, "token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Ansi(c.address));
        Place(others);
        const SitedControl control(PageAddress(c.address));
        const std::string origin = OrvexWebAPI::GetRequestingUrl(control.site());
        EXPECT_EQ(origin, c.origin);
        const std::string& token = SomeToken();
        // Stores under the origin computed here, while the control below works out its own from
        // the site. The listing finds the file only if both agree.
        const std::string stored = OutcomeOf([&] {
            OrvexWebAPI::StoreTokenFile(origin.c_str(), nullptr, c.name.c_str(),
                                        reinterpret_cast<const uint8_t*>(token.data()),
                                        static_cast<uint16_t>(token.size()));
        });
        // Comparing the whole tree, not just the new file, also shows that storing left no
        // temporary file behind and changed none of the others.
        Files expected = others;
        if (c.usable) {
            EXPECT_EQ(stored, "ok");
            expected["ZOR_tokens\\" + c.origin + "\\" + c.name] = token;
            EXPECT_EQ(OnDisk(), expected);
            EXPECT_EQ(control.Enumerate(), "0 0 [" + c.name + "]");
            EXPECT_EQ(control.Delete(Wide(c.name).c_str()), "0 0");
            EXPECT_EQ(control.Enumerate(), "0 0 []");
        } else {
            // The store is refused with its own code, but listing and deleting answer as if the
            // origin had no tokens: an empty list, and 20 as for a missing name.
            EXPECT_EQ(stored, "code 19");
            EXPECT_EQ(control.Enumerate(), "0 0 []");
            EXPECT_EQ(control.Delete(Wide(c.name).c_str()), "20 0");
        }
        // Holds for both branches: the usable case has deleted its token again, and its empty
        // folder does not show in Files. In the climbing case it proves that update_optin_time
        // survived both the store and the delete.
        EXPECT_EQ(OnDisk(), others);
    }
}

TEST_F(TokenMethodsTest, WithoutAPageOriginNothingIsCalled) {
    ComPtr<IMoniker> empty;
    // An item moniker with empty delimiter and item stands for a page whose address is there but
    // empty, unlike a site that returns no moniker.
    ASSERT_HRESULT_SUCCEEDED(CreateItemMoniker(L"", L"", &empty));
    // Lies directly in ZOR_tokens, where an empty origin would lead if it were used as a folder
    // name.
    const Files files = {{"ZOR_tokens\\token", "unbound"}};
    Place(files);
    const struct {
        const char* label;
        ComPtr<IMoniker> moniker;
        bool sited;
        std::string answer;
    } cases[] = {
        {"an empty page address", empty, true, "null"},
        {"a site without page address", nullptr, true, "13 -"},
        {"no site", nullptr, false, "13 -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const SitedControl control(c.moniker, c.sited);
        // "13 -" has no second code, whereas a deletion refused by the operation itself reads "13
        // 0". The dash therefore shows that the control answered before calling the agent.
        EXPECT_EQ(control.Enumerate(), c.answer);
        EXPECT_EQ(control.Delete(L"token"), c.answer);
        EXPECT_EQ(OnDisk(), files);
    }
}

TEST_F(TokenMethodsTest, DeletingAnswersByWhatThePageNames) {
    const Files files = {
        {"ZOR_tokens\\https_bank.example\\Token", "bound"},
        {"ZOR_tokens\\https_bank.example\\second", "bound"},
        {"ZOR_tokens\\unbound", "unbound"},
    };
    const struct {
        const wchar_t* name;
        std::string answer;
        std::string left;
    } cases[] = {
        {L"Token", "0 0", "0 0 [second]"},
        {L"token", "20 0", "0 0 [Token, second]"},
        {L"unbound", "20 0", "0 0 [Token, second]"},
        {L"missing", "20 0", "0 0 [Token, second]"},
        {L"", "13 0", "0 0 [Token, second]"},
        {nullptr, "13 0", "0 0 [Token, second]"},
        {L"..\\unbound", "20 0", "0 0 [Token, second]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? Ansi(c.name) : "missing argument");
        // Fresh files for each case, since the first one deletes "Token" and the later ones expect
        // it.
        Place(files);
        const SitedControl control(PageAddress(L"https://bank.example/login"));
        EXPECT_EQ(control.Delete(c.name), c.answer);
        EXPECT_EQ(control.Enumerate(), c.left);
        EXPECT_EQ(OnDisk().count("ZOR_tokens\\unbound"), 1u);
    }
}

TEST_F(TokenMethodsTest, TheOperationsAnswerTheirCodesWithoutLibrary) {
    const CZORPluginTAV agent("win32-ie");
    // The expected answers depend on this: with no library loaded, the second code is 0
    // throughout.
    ASSERT_FALSE(agent.LibraryLoaded());
    // "sub" exists through its inner file and is listed like a token, yet deleting it answers 20.
    // The .tmp file must not appear in the listing.
    const Files files = {
        {"ZOR_tokens\\https_bank.example\\token", "bound"},
        {"ZOR_tokens\\https_bank.example\\sub\\inner", "bound"},
        {"ZOR_tokens\\https_bank.example\\.zt1.tmp", "left over"},
    };
    const std::string path = Path("ZOR_tokens\\https_bank.example\\token");
    const struct {
        const char* label;
        bool enumerate;
        const char* origin;
        const char* name;
        bool holdOpen;
        std::string answer;
    } cases[] = {
        {"listing", true, kOrigin, nullptr, false, "0 0 [sub, token]"},
        {"listing an origin that stored nothing", true, "https_other.example", nullptr, false, "0 0 []"},
        {"listing an origin that is no name", true, "..", nullptr, false, "0 0 []"},
        {"deleting", false, kOrigin, "token", false, "0 0"},
        {"deleting a sub-folder", false, kOrigin, "sub", false, "20 0"},
        {"deleting a missing name", false, kOrigin, "missing", false, "20 0"},
        {"deleting without name", false, kOrigin, nullptr, false, "13 0"},
        {"deleting an empty name", false, kOrigin, "", false, "13 0"},
        {"deleting a file the file system keeps", false, kOrigin, "token", true, "13 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Place(files);
        // Declared inside the loop so that the handle closes before the next Place or TearDown,
        // which could not delete the file while it is open.
        OrvexWebAPI::UniqueFile held;
        // Opened without FILE_SHARE_DELETE, so Windows refuses to delete the file. The name
        // exists, hence 13 and not the 20 of a missing one.
        if (c.holdOpen)
            held.reset(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        JSObject result;
        if (c.enumerate) {
            agent.EnumTokens(c.origin, result);
        } else {
            agent.DelTokens(c.origin, c.name, result);
        }
        EXPECT_EQ(Described(result), c.answer);
    }
}

// Run in a process of its own, under a debugger that collects its debug output.
ZOR_CHILD_MODE(TokenOperationLines) {
    // No fixture runs in this process, so the token is the one the parent test placed. The order
    // matters: the first deletion removes it, which makes the second identical call answer 20.
    const CZORPluginTAV agent("win32-ie");
    JSObject listed;
    agent.EnumTokens(kOrigin, listed);
    JSObject deleted;
    agent.DelTokens(kOrigin, "token", deleted);
    JSObject missing;
    agent.DelTokens(kOrigin, "token", missing);
    JSObject unnamed;
    agent.DelTokens(kOrigin, nullptr, unnamed);
    return 0;
}

TEST_F(TokenMethodsTest, TheOperationsLogEntryAndOutcome) {
    AgentTesting::ScopedSetting logLevel(L"ZorPluginLogLevel");
    // Has to be set before the child starts, as the child does the logging.
    logLevel.SetDword(1);
    Place({{"ZOR_tokens\\https_bank.example\\token", "bound"}});
    const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("TokenOperationLines");
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    const std::string prefix = "[" + std::to_string(run.mainThreadId) + "] [pTAV] ";
    std::vector<std::string> expected;
    // Two lines per call, the name on entry and then both codes, so the child's four calls give
    // eight lines.
    for (const char* line : {"EnumTokens\n", "EnumTokens:0, 0\n", "DelTokens\n", "DelTokens:0, 0\n", "DelTokens\n",
                             "DelTokens:20, 0\n", "DelTokens\n", "DelTokens:13, 0\n"})
        expected.push_back(prefix + line);
    // Compares the full output, so an additional debug line from the child fails the test too.
    EXPECT_EQ(run.Texts(), expected);
    EXPECT_EQ(OnDisk(), Files{});
}

}  // namespace
