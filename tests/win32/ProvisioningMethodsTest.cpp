// The provisioning methods and tavGetOTP on the control, against the
// simulated agent: the export each reaches on either generation, the folders
// a token is bound to at the end, and the page origin a token file is looked
// up under.
#include <windows.h>
#include <oleauto.h>
#include <urlmon.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ProvisioningTestSupport.h"
#include "SimulatorSettings.h"
#include "control/zorPlugin.h"
#include "framework/Owners.h"
#include "script/Base64.h"
#include "support/ControlTestSite.h"
#include "support/DispatchProperty.h"

namespace {

using namespace ProvisioningTesting;
using Microsoft::WRL::ComPtr;
using OrvexWebAPI::CzorPlugin;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueVariant;

constexpr RECT kPlace{0, 0, 100, 100};
// Automation's true is -1, with every bit set. The value matters: the row "1 is not true" passes 1
// and expects the binding to stay off.
constexpr LONG kAutomationTrue = -1;

// A result as script reads it.
class Answer {
public:
    VARIANT* put() { return value_.get(); }
    bool Has(const wchar_t* name) {
        UniqueVariant value;
        return Read(name, value);
    }
    // A missing property and one that is not VT_I4 both read as -12345, which no test expects, so
    // a comparison fails visibly instead of passing on a default 0.
    LONG Int(const wchar_t* name) {
        UniqueVariant value;
        if (!Read(name, value) || value->vt != VT_I4) return -12345;
        return value->lVal;
    }
    std::string Text(const wchar_t* name) {
        UniqueVariant value;
        if (!Read(name, value) || value->vt != VT_BSTR) return "<none>";
        const std::wstring text = ZorTest::TextOf(*value.get());
        return std::string(text.begin(), text.end());
    }
    // The texts of a list, "[a, b]"; "<none>" when there is no list.
    std::string List(const wchar_t* name) {
        UniqueVariant list;
        if (!Read(name, list) || list->vt != VT_DISPATCH) return "<none>";
        UniqueVariant length;
        if (FAILED(ZorTest::ReadProperty(list->pdispVal, L"length", length)) || length->vt != VT_I4) return "<none>";
        std::string text;
        for (LONG i = 0; i < length->lVal; ++i) {
            UniqueVariant item;
            ZorTest::ReadProperty(list->pdispVal, std::to_wstring(i).c_str(), item);
            const std::wstring wide = item->vt == VT_BSTR ? ZorTest::TextOf(*item.get()) : L"<not a string>";
            text += (i == 0 ? "" : ", ") + std::string(wide.begin(), wide.end());
        }
        return "[" + text + "]";
    }
    // "pluginRetCode fnRetCode", "-" for one that is not there.
    std::string Codes() {
        // Has is asked before Int, so a missing code shows as "-" and not as -12345. "13 -" is a
        // plugin code with no fnRetCode beside it.
        std::string text;
        for (const wchar_t* code : {L"pluginRetCode", L"fnRetCode"})
            text += (text.empty() ? "" : " ") + (Has(code) ? std::to_string(Int(code)) : std::string("-"));
        return text;
    }

private:
    bool Read(const wchar_t* name, UniqueVariant& value) {
        if (value_->vt != VT_DISPATCH || value_->pdispVal == nullptr) return false;
        return SUCCEEDED(ZorTest::ReadProperty(value_->pdispVal, name, value));
    }
    UniqueVariant value_;
};

// Script's text arguments; they live as long as the object.
class Texts {
public:
    BSTR operator()(const char* text) {
        // An empty text becomes a BSTR of length zero, not null. Growth of the vector moves the
        // owners, not the strings they hold, so several arguments of one call can be made in a
        // row.
        owned_.emplace_back(SysAllocString(std::wstring(text, text + std::strlen(text)).c_str()));
        return owned_.back().get();
    }

private:
    std::vector<UniqueBstr> owned_;
};

// A control sited on a page of that address, or not sited (null).
class Page {
public:
    explicit Page(const wchar_t* address) {
        EXPECT_HRESULT_SUCCEEDED(
            CzorPlugin::CreateInstance(nullptr, IID_IzorPlugin, reinterpret_cast<void**>(plugin_.GetAddressOf())));
        EXPECT_HRESULT_SUCCEEDED(plugin_.As(&object_));
        if (address == nullptr) return;
        ComPtr<IMoniker> moniker;
        if (*address != L'\0') {
            EXPECT_HRESULT_SUCCEEDED(CreateURLMoniker(nullptr, address, &moniker));
        } else {
            // An item moniker with an empty delimiter and name has an empty display name. This
            // stands for a page whose address is there but empty, a different case from no site at
            // all.
            EXPECT_HRESULT_SUCCEEDED(CreateItemMoniker(L"", L"", &moniker));
        }
        site_ = ZorTest::ControlTestSite::Make(nullptr, kPlace, moniker);
        EXPECT_HRESULT_SUCCEEDED(object_->SetClientSite(site_.Get()));
    }
    ~Page() {
        Answer deinit;
        // The agent is given up before the site goes. The result is not checked, because a page
        // that never called Init is destroyed this way too.
        plugin_->tavDeInit(deinit.put());
        if (site_) object_->SetClientSite(nullptr);
    }
    IzorPlugin* operator->() const { return plugin_.Get(); }

    void Init() {
        Answer init;
        plugin_->tavInit(init.put());
        EXPECT_EQ(init.Codes(), "0 0");
    }
    // A session after hello and provision, through the page's methods.
    LONG ProvisionedSession() {
        Texts text;
        Answer started;
        plugin_->tavStartProvisioning(text(kApp), started.put());
        const LONG session = started.Int(L"sessionHandle");
        Answer hello;
        plugin_->tavReceiveData(text(kApp), session, kProvisioningType, 28, hello.put());
        const std::string b64 = hello.Text(L"b64Data");
        const Bytes helloBytes = OrvexWebAPI::DecodeBase64(b64.data(), b64.size());
        Answer sent;
        plugin_->tavSendData(text(kApp), session, kProvisioningType, text(Base64(ProvisionFor(helloBytes)).c_str()),
                             sent.put());
        EXPECT_EQ(sent.Codes(), "0 0");
        return session;
    }

private:
    ComPtr<IzorPlugin> plugin_;
    ComPtr<IOleObject> object_;
    ComPtr<ZorTest::ControlTestSite> site_;
};

class ProvisioningMethodsTest : public ProvisioningTest {
protected:
    void SetUp() override {
        // OLE is started on the test's thread before a control is made. Pages are locals of the
        // test bodies, so they are gone when TearDown calls OleUninitialize.
        ProvisioningTest::SetUp();
        ASSERT_HRESULT_SUCCEEDED(OleInitialize(nullptr));
    }
    void TearDown() override {
        OleUninitialize();
        ProvisioningTest::TearDown();
    }
    // The first word of each journal line since the last call.
    std::vector<std::string> NewExports(std::string& last) {
        // The caller's last line keeps its old value when nothing was written. A call before the
        // step under test also drops the earlier lines, because NewJournalLines moves its mark.
        std::vector<std::string> names;
        for (const std::string& line : NewJournalLines()) {
            names.push_back(line.substr(0, line.find(' ')));
            last = line;
        }
        return names;
    }
};

// The two generation texts are what the journal line must begin with. They end at "->", so they
// pin the arguments that reach the agent but leave its status open.
struct Method {
    const char* name;
    std::function<void(Page&, Texts&, const char* app, Answer&)> call;
    const char* secondGeneration;  // the start of the export's journal line
    const char* thirdGeneration;
};

// Session 4096 is passed without being started, so the agent may refuse it; the export and its
// arguments are what counts. The four Base64 characters of the data decode to three bytes, hence
// length=3. On the third generation the SVP messages go through TAV3_SendData and TAV3_ReceiveData
// with type 600, the value of kProvisioningType.
const Method kMethods[] = {
    {"tavStartProvisioning",
     [](Page& p, Texts& t, const char* app, Answer& a) { p->tavStartProvisioning(t(app), a.put()); },
     "TAV_StartProvisioning app=\"demo-app\" ->", "TAV3_StartProvisioning instance=1 ->"},
    {"tavSendData",
     [](Page& p, Texts& t, const char* app, Answer& a) { p->tavSendData(t(app), 4096, 601, t("QUJD"), a.put()); },
     "TAV_SendData app=\"demo-app\" session=4096 type=601 length=3 ->",
     "TAV3_SendData instance=1 session=4096 type=601 length=3 ->"},
    {"tavReceiveData",
     [](Page& p, Texts& t, const char* app, Answer& a) { p->tavReceiveData(t(app), 4096, 601, 16, a.put()); },
     "TAV_ReceiveData app=\"demo-app\" session=4096 type=601 len=16 ->",
     "TAV3_ReceiveData instance=1 session=4096 type=601 len=16 ->"},
    {"tavSendAndReceiveData",
     [](Page& p, Texts& t, const char* app, Answer& a) {
         p->tavSendAndReceiveData(t(app), 4096, 601, t("QUJD"), 16, a.put());
     },
     "TAV_SendAndReceiveData app=\"demo-app\" session=4096 type=601 length=3 len=16 ->",
     "TAV3_SendAndReceiveData instance=1 session=4096 type=601 length=3 len=16 ->"},
    {"tavProcessSVPMessage",
     [](Page& p, Texts& t, const char* app, Answer& a) { p->tavProcessSVPMessage(t(app), 4096, t("QUJD"), a.put()); },
     "TAV_ProcessSVPMessage app=\"demo-app\" session=4096 length=3 ->",
     "TAV3_SendData instance=1 session=4096 type=600 length=3 ->"},
    {"tavGetSVPMessage",
     [](Page& p, Texts& t, const char* app, Answer& a) { p->tavGetSVPMessage(t(app), 4096, 16, a.put()); },
     "TAV_GetSVPMessage app=\"demo-app\" session=4096 len=16 ->",
     "TAV3_ReceiveData instance=1 session=4096 type=600 len=16 ->"},
    {"tavEndProvisioning",
     [](Page& p, Texts& t, const char* app, Answer& a) { p->tavEndProvisioning(t(app), 4096, 16, t("t"), a.put()); },
     "TAV_EndProvisioning app=\"demo-app\" session=4096 len=16 ->",
     "TAV3_EndProvisioning instance=1 session=4096 len=16 ->"},
    {"tavEndProvisioningDomainBinding",
     [](Page& p, Texts& t, const char* app, Answer& a) {
         // The binding is switched on, yet the expected line is that of tavEndProvisioning: the
         // agent's export is given neither the binding nor the folders.
         p->tavEndProvisioningDomainBinding(t(app), 4096, 16, t("t"), kAutomationTrue, t(""), a.put());
     },
     "TAV_EndProvisioning app=\"demo-app\" session=4096 len=16 ->",
     "TAV3_EndProvisioning instance=1 session=4096 len=16 ->"},
    {"tavGetOTP",
     [](Page& p, Texts& t, const char* app, Answer& a) {
         p->tavGetOTP(t(app), 4096, t("QUJD"), t(""), 6, 0, t(""), a.put());
     },
     "TAV_GetOTP app=\"demo-app\" session=4096 tokenLength=3 vendorLength=0 otpLen=6 newTokenLen=0 ->",
     "TAV3_GetOTP instance=1 session=4096 tokenLength=3 vendorLength=0 otpLen=6 newTokenLen=0 ->"},
};

TEST_F(ProvisioningMethodsTest, EveryMethodReachesTheExportOfTheAgentsGeneration) {
    // In the export lists "own" stands for the export of the method at hand and is replaced in the
    // loop. An empty application name ends a third-generation call with plugin code 12 before an
    // instance is started. A refused TAV3_StartInstance leaves the plugin code at 0 and shows as
    // 47 in fnRetCode.
    const struct {
        const char* label;
        DWORD generation;
        const char* app;
        const wchar_t* failExport;
        std::string codes;                 // empty: the agent's status, whatever it is
        std::vector<std::string> exports;  // the export called last is the method's own
        bool reachesOwnExport;
    } cases[] = {
        {"second generation", 2, kApp, nullptr, "", {"TAV_GetVersion", "own"}, true},
        {"third generation", 3, kApp, nullptr, "", {"TAV_GetVersion", "TAV3_StartInstance", "own"}, true},
        {"third generation, no name", 3, "", nullptr, "12 0", {"TAV_GetVersion"}, false},
        {"third generation, instance refused",
         3,
         kApp,
         L"TAV3_StartInstance",
         "0 47",
         {"TAV_GetVersion", "TAV3_StartInstance"},
         false},
    };
    for (const auto& c : cases) {
        for (const Method& method : kMethods) {
            SCOPED_TRACE(std::string(c.label) + ": " + method.name);
            simulator_.SetDword(ZorSim::kGeneration, c.generation);
            // Each method gets a page of its own, because the third-generation lists expect
            // TAV3_StartInstance, which a second call on the same page would not repeat.
            Page page(L"https://bank.example/login");
            page.Init();
            // The failure is set after Init and cleared at the end of the round, so that neither
            // this page's Init nor the next one's meets it.
            simulator_.SetText(ZorSim::kFailExport, c.failExport != nullptr ? c.failExport : L"");
            std::string last;
            NewExports(last);
            Texts texts;
            Answer answer;
            method.call(page, texts, c.app, answer);
            if (!c.codes.empty()) {
                EXPECT_EQ(answer.Codes(), c.codes);
            } else {
                EXPECT_EQ(answer.Int(L"pluginRetCode"), 0);
            }
            std::vector<std::string> exports = NewExports(last);
            const std::string own = c.generation >= 3 ? method.thirdGeneration : method.secondGeneration;
            std::vector<std::string> expected = c.exports;
            if (c.reachesOwnExport) {
                // For tavGetOTP on the second generation "own" becomes "TAV_GetOTP". The check
                // after it compares the whole start of the last line, arguments included.
                expected.back() = own.substr(0, own.find(' '));
                EXPECT_EQ(last.rfind(own, 0), 0u) << last;
            }
            EXPECT_EQ(exports, expected);
            simulator_.SetText(ZorSim::kFailExport, L"");
        }
    }
}

TEST_F(ProvisioningMethodsTest, DomainBindingChoosesTheFoldersOfTheToken) {
    const struct {
        const char* label;
        const wchar_t* address;  // null: not sited
        bool binding;            // tavEndProvisioningDomainBinding, else tavEndProvisioning
        LONG enable;
        const char* fileName;
        const char* bindingDomain;
        std::string codes;
        std::vector<std::string> files;
    } cases[] = {
        {"unbound", L"https://bank.example/login", false, 0, "t", "", "0 0", {"t"}},
        {"unbound, not sited", nullptr, false, 0, "t", "", "0 0", {"t"}},
        {"the page's origin",
         L"https://bank.example/login",
         true,
         kAutomationTrue,
         "t",
         "",
         "0 0",
         {"https_bank.example\\t"}},
        {"and a parent domain given as an address",
         L"https://login.bank.example:8443/login",
         true,
         kAutomationTrue,
         "t",
         "https://bank.example:8443/path?q=1",
         "0 0",
         {"https_login.bank.example_8443\\t", "https_bank.example_8443\\t"}},
        {"and a parent domain given as its origin name",
         L"https://login.bank.example/login",
         true,
         kAutomationTrue,
         "t",
         "https_bank.example",
         "0 0",
         {"https_login.bank.example\\t", "https_bank.example\\t"}},
        {"another site",
         L"https://bank.example/login",
         true,
         kAutomationTrue,
         "t",
         "https://other.example",
         "19 0",
         {"https_bank.example\\t"}},
        {"a name without a scheme",
         L"https://login.bank.example/login",
         true,
         kAutomationTrue,
         "t",
         "bank.example",
         "19 0",
         {"https_login.bank.example\\t"}},
        {"a binding domain naming the page's origin",
         L"https://bank.example/login",
         true,
         kAutomationTrue,
         "t",
         "https://bank.example/other",
         "0 0",
         {"https_bank.example\\t"}},
        {"a binding domain that is not allowed",
         L"https://bank.example/login",
         true,
         kAutomationTrue,
         "t",
         "other example",
         "19 0",
         {"https_bank.example\\t"}},
        {"1 is not true", L"https://bank.example/login", true, 1, "t", "https://other.example", "0 0", {"t"}},
        {"0", L"https://bank.example/login", true, 0, "t", "https://other.example", "0 0", {"t"}},
        {"no file name", L"https://bank.example/login", true, kAutomationTrue, "", "https://other.example", "0 0", {}},
        {"binding, not sited", nullptr, true, kAutomationTrue, "t", "", "13 -", {}},
        {"not binding, not sited", nullptr, true, 1, "t", "", "0 0", {"t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Page page(c.address);
        page.Init();
        const LONG session = page.ProvisionedSession();
        NewJournalLines();
        Texts text;
        Answer end;
        if (c.binding) {
            page->tavEndProvisioningDomainBinding(text(kApp), session, 81, text(c.fileName), c.enable,
                                                  text(c.bindingDomain), end.put());
        } else {
            page->tavEndProvisioning(text(kApp), session, 81, text(c.fileName), end.put());
        }
        EXPECT_EQ(end.Codes(), c.codes);
        const bool ended = c.codes != "13 -";
        EXPECT_EQ(end.Has(L"b64EncToken"), ended);
        EXPECT_EQ(NewJournalLines().size(), ended ? 1u : 0u);
        const std::string b64 = end.Text(L"b64EncToken");
        const Bytes token = OrvexWebAPI::DecodeBase64(b64.data(), b64.size());
        TokenTesting::Files expected;
        for (const std::string& file : c.files) expected[file] = std::string(token.begin(), token.end());
        EXPECT_EQ(TokenFiles(), expected);
        RemoveTokenFiles();
    }
}

// A page that names another site's origin as its binding domain neither
// plants a token there nor takes a file name from that site.
TEST_F(ProvisioningMethodsTest, APageCannotStoreIntoAnotherSitesFolder) {
    Texts text;
    {
        Page evil(L"https://bank.example.evil.com/login");
        evil.Init();
        const LONG session = evil.ProvisionedSession();
        Answer end;
        evil->tavEndProvisioningDomainBinding(text(kApp), session, 81, text("t"), kAutomationTrue,
                                              text("https://bank.example:8443/login"), end.put());
        EXPECT_EQ(end.Codes(), "19 0");
    }
    Page bank(L"https://bank.example:8443/login");
    bank.Init();
    Answer listed;
    bank->tavEnumerateTokensDomainBinding(listed.put());
    EXPECT_EQ(listed.Codes(), "0 0");
    EXPECT_EQ(listed.List(L"tokenFileNames"), "[]");
    const LONG session = bank.ProvisionedSession();
    Answer own;
    bank->tavEndProvisioningDomainBinding(text(kApp), session, 81, text("t"), kAutomationTrue, text(""), own.put());
    EXPECT_EQ(own.Codes(), "0 0");
    const TokenTesting::Files files = TokenFiles();
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.first);
    EXPECT_EQ(names, (std::vector<std::string>{"https_bank.example.evil.com\\t", "https_bank.example_8443\\t"}));
    RemoveTokenFiles();
}

TEST_F(ProvisioningMethodsTest, ATokenFileIsLookedUpUnderThePageOrigin) {
    std::string token;
    {
        const OrvexWebAPI::CZORPluginTAV agent("win32-ie");
        OrvexWebAPI::JSObject init;
        agent.Init(init);
        token = ProvisionedToken(agent);
    }
    // The same token lies under two names, one in the bank's folder and one at the top, so the
    // name a row asks for tells which place was reached.
    PlaceToken("https_bank.example\\bound", token);
    PlaceToken("unbound", token);
    // A page whose origin gives no folder name still reaches unbound files, but one with an empty
    // address does not. Without a site a file name fails with 13, while token text needs no origin
    // and works. The password length is cut to 16 bits: 65536 + 6 leaves 6 and succeeds, 65536
    // leaves 0 and gets 11 from the agent.
    const struct {
        const char* label;
        const wchar_t* address;  // null: not sited; empty: an empty page address
        const char* text;
        const char* fileName;
        LONG otpLength;
        std::string codes;
        bool password;
    } cases[] = {
        {"the origin's file", L"https://bank.example/login", "", "bound", 6, "0 0", true},
        {"an unbound file", L"https://bank.example/login", "", "unbound", 6, "0 0", true},
        {"another origin's page", L"https://other.example/", "", "bound", 6, "20 10", false},
        {"a page whose origin is no folder name", L"file:///C:/pages/login.html", "", "unbound", 6, "0 0", true},
        {"a bracketed IPv6 host", L"http://[::1]:8080/", "", "unbound", 6, "0 0", true},
        {"a bracketed IPv6 host, no unbound file", L"http://[::1]:8080/", "", "bound", 6, "20 10", false},
        {"an empty page address", L"", "", "unbound", 6, "20 10", false},
        {"a file name, not sited", nullptr, "", "unbound", 6, "13 -", false},
        {"text, not sited", nullptr, "token", "", 6, "0 0", true},
        {"a length beyond 16 bits", L"https://bank.example/login", "", "bound", 65536 + 6, "0 0", true},
        {"65536 tells the agent 0", L"https://bank.example/login", "", "bound", 65536, "0 11", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Page page(c.address);
        page.Init();
        NewJournalLines();
        Texts text;
        const std::string tokenText = std::string(c.text) == "token" ? Base64(token) : std::string();
        Answer answer;
        page->tavGetOTP(text(kApp), 0, text(tokenText.c_str()), text(""), c.otpLength, 81, text(c.fileName),
                        answer.put());
        EXPECT_EQ(answer.Codes(), c.codes);
        // The rows share the two files, yet each success expects "755224", the password of counter
        // 0. A call that wrote an advanced token back would make a later row get "287082".
        EXPECT_EQ(answer.Text(L"OTP"), c.password ? kRfcPasswords[0] : "<none>");
        // A missing fnRetCode or plugin code 20 means that the agent was not asked, so the 10
        // beside the 20 does not come from TAV3_GetOTP. "0 11" counts as called.
        const bool called = c.codes.back() != '-' && c.codes.rfind("20", 0) != 0;
        std::string last;
        for (const std::string& line : NewJournalLines()) last = line;
        EXPECT_EQ(last.rfind("TAV3_GetOTP", 0) == 0, called) << last;
    }
}

// A page that goes while another page keeps the agent takes the instances
// started for it along; the other page's instance stays and serves it.
TEST_F(ProvisioningMethodsTest, AControlGoingWhileAnotherKeepsTheAgentStopsItsInstances) {
    // The rows differ in which control called tavInit; both can start a session as long as one of
    // them holds the agent. In the third row the release gives the agent up, and no separate stop
    // of the instance is expected.
    const struct {
        const char* label;
        bool keptInits;
        bool goneInits;
        const char* atRelease;  // the start of the one export B's release calls
    } cases[] = {
        {"both hold the agent", true, true, "TAV3_StopInstance instance=B -> 0"},
        {"the one that goes holds none", true, false, "TAV3_StopInstance instance=B -> 0"},
        {"the one that goes holds it alone", false, true, "TAV_DeInit -> 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Page kept(nullptr);
        if (c.keptInits) kept.Init();
        // This control is kept outside Page, whose destructor would call tavDeInit first; here the
        // release alone has to clean up.
        ComPtr<IzorPlugin> gone;
        ASSERT_HRESULT_SUCCEEDED(
            CzorPlugin::CreateInstance(nullptr, IID_IzorPlugin, reinterpret_cast<void**>(gone.GetAddressOf())));
        Texts text;
        if (c.goneInits) {
            Answer init;
            gone->tavInit(init.put());
            ASSERT_EQ(init.Codes(), "0 0");
        }
        Answer keptStart;
        kept->tavStartProvisioning(text(kApp), keptStart.put());
        ASSERT_EQ(keptStart.Codes(), "0 0");
        Answer goneStart;
        gone->tavStartProvisioning(text(kApp), goneStart.put());
        ASSERT_EQ(goneStart.Codes(), "0 0");
        Answer keptId;
        kept->getInstanceID(text(kApp), keptId.put());
        Answer goneId;
        gone->getInstanceID(text(kApp), goneId.put());
        const std::string keptInstance = std::to_string(keptId.Int(L"instanceID"));
        const std::string goneInstance = std::to_string(goneId.Int(L"instanceID"));
        ASSERT_NE(keptInstance, goneInstance);
        NewJournalLines();

        // The test holds no other reference, so the control is destroyed here and what it journals
        // is the cleanup being checked.
        gone.Reset();
        std::string expected = c.atRelease;
        const size_t placeholder = expected.find("=B");
        // Only the letter after "=" is replaced: with id 2, "instance=B -> 0" becomes "instance=2
        // -> 0". The TAV_DeInit row has no such place and stays as it is.
        if (placeholder != std::string::npos) expected.replace(placeholder + 1, 1, goneInstance);
        const std::vector<std::string> released = NewJournalLines();
        ASSERT_EQ(released.size(), 1u);
        EXPECT_EQ(released[0].rfind(expected, 0), 0u) << released[0];
        // In the last row the agent went with the other control, so nothing is left to serve the
        // kept one.
        if (!c.keptInits) continue;

        Answer again;
        kept->tavStartProvisioning(text(kApp), again.put());
        EXPECT_EQ(again.Codes(), "0 0");
        const std::vector<std::string> later = NewJournalLines();
        // A single line means that no new TAV3_StartInstance was needed; its instance must be the
        // id read before the release.
        ASSERT_EQ(later.size(), 1u);
        EXPECT_EQ(later[0].rfind("TAV3_StartProvisioning instance=" + keptInstance + " -> 0", 0), 0u) << later[0];
    }
}

// Any page may store an unbound token under the name of another origin's
// folder: that origin's bound store then fails as unexpected, not as a file
// that cannot be created.
TEST_F(ProvisioningMethodsTest, AnUnboundTokenInTheOriginFoldersPlaceFailsTheBoundStore) {
    Page other(L"https://other.example/");
    other.Init();
    Texts text;
    Answer unbound;
    // The session is made while the arguments are built, so it is ready before the call. The file
    // name is the very name that the bank page's folder would have.
    other->tavEndProvisioning(text(kApp), other.ProvisionedSession(), 81, text("https_bank.example"), unbound.put());
    ASSERT_EQ(unbound.Codes(), "0 0");
    const TokenTesting::Files placed = TokenFiles();
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_EQ(placed.count("https_bank.example"), 1u);

    Page bank(L"https://bank.example/login");
    bank.Init();
    Answer bound;
    bank->tavEndProvisioningDomainBinding(text(kApp), bank.ProvisionedSession(), 81, text("t"), kAutomationTrue,
                                          text(""), bound.put());
    // The agent finished the session, hence fnRetCode 0, and the storing failed. The token is
    // still returned, so script does not lose it.
    EXPECT_EQ(bound.Codes(), "13 0");
    EXPECT_TRUE(bound.Has(L"b64EncToken"));
    EXPECT_EQ(TokenFiles(), placed);
}

// A host that only looks like the bank's, in letters the code page lacks,
// is another origin: the bank's bound token stays out of its reach.
TEST_F(ProvisioningMethodsTest, ALookAlikeHostReachesNoneOfTheBanksTokens) {
    Page bank(L"https://bank.example/login");
    bank.Init();
    {
        Texts text;
        Answer end;
        bank->tavEndProvisioningDomainBinding(text(kApp), bank.ProvisionedSession(), 81, text("t"), kAutomationTrue,
                                              text(""), end.put());
        ASSERT_EQ(end.Codes(), "0 0");
    }
    const std::string stored = "https_bank.example\\t";
    ASSERT_EQ(TokenFiles().count(stored), 1u);
    // The first host has an a with a macron, the second the full-width forms of the letters in
    // "bank". A best-fit conversion to a code page could turn either into plain "bank" and so into
    // the bank's folder.
    for (const wchar_t* address : {L"https://b\u0101nk.example/login", L"https://\uFF42\uFF41\uFF4E\uFF4B.example/"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(address)));
        Page lookAlike(address);
        lookAlike.Init();
        Texts text;
        Answer listed;
        lookAlike->tavEnumerateTokensDomainBinding(listed.put());
        EXPECT_EQ(listed.Codes(), "0 0");
        EXPECT_EQ(listed.List(L"tokenFileNames"), "[]");
        Answer deleted;
        lookAlike->tavDeleteTokenDomainBinding(text("t"), deleted.put());
        EXPECT_EQ(deleted.Codes(), "20 0");
        NewJournalLines();
        Answer password;
        lookAlike->tavGetOTP(text(kApp), 0, text(""), text(""), 6, 81, text("t"), password.put());
        EXPECT_EQ(password.Codes(), "20 10");
        EXPECT_EQ(password.Text(L"OTP"), "<none>");
        for (const std::string& line : NewJournalLines()) EXPECT_NE(line.rfind("TAV3_GetOTP", 0), 0u) << line;
        EXPECT_EQ(TokenFiles().count(stored), 1u);
    }
    Texts text;
    Answer listed;
    bank->tavEnumerateTokensDomainBinding(listed.put());
    // The bank's page still lists the token and gets its first password, so the empty answers
    // above are due to the other origins and not to a lost file.
    EXPECT_EQ(listed.List(L"tokenFileNames"), "[t]");
    Answer password;
    bank->tavGetOTP(text(kApp), 0, text(""), text(""), 6, 81, text("t"), password.put());
    EXPECT_EQ(password.Codes(), "0 0");
    EXPECT_EQ(password.Text(L"OTP"), kRfcPasswords[0]);
}

}  // namespace
