// The adapter's provisioning and password operations against the simulated
// agent: what the agent receives (its journal), where a token is stored at
// the end, which token a password is made from, and the codes and keys of
// every outcome.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProvisioningTestSupport.h"
#include "SimulatorSettings.h"
#include "support/ChildMode.h"

namespace {

using namespace ProvisioningTesting;
using AgentTesting::DecodedOf;
using AgentTesting::IntOf;
using OrvexWebAPI::AppIdentity;
using OrvexWebAPI::CZORPluginTAV;
using OrvexWebAPI::JSObject;
using OrvexWebAPI::OtpRequest;
using OrvexWebAPI::TokenFileTarget;

using AgentProvisioningTest = ProvisioningTest;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A whole session in one of its forms; each step negotiates its length as a page does.
enum class Form { Plain, Svp, SendAndReceive };

// Start, hello, provision and end run in this order because each step needs the handle or message
// of the one before. The SVP calls use kApp instead of app, so Form::Svp fits only an identity
// that names kApp. A failed ASSERT returns from this helper alone; the caller goes on to its
// journal comparison.
void RunSession(const CZORPluginTAV& agent, const AppIdentity& app, Form form) {
    JSObject started;
    agent.StartProvisioning(app, started);
    ASSERT_EQ(IntOf(started, "fnRetCode"), 0);
    const int32_t session = IntOf(started, "sessionHandle");
    // GetSVP and ProcessSVP take a plain name, so a non-null svpName both supplies that name and
    // selects the SVP branches below.
    const char* const svpName = form == Form::Svp ? kApp : nullptr;
    auto receive = [&](int32_t length, JSObject& r) {
        if (svpName != nullptr) {
            agent.GetSVP(svpName, session, length, r);
        } else {
            agent.RecvData(app, session, kProvisioningType, length, r);
        }
    };
    // With a length of 0 the agent answers 11 and the result carries its need in requiredDataLen,
    // 28 in the journals below. The second call passes that number and gets the hello.
    JSObject asked;
    receive(0, asked);
    JSObject hello;
    receive(IntOf(asked, "requiredDataLen"), hello);
    // The provision message is built from the hello, so it cannot be prepared earlier. It goes in
    // as base64 text and reaches the agent as 54 bytes.
    const ScriptText provision(Base64(ProvisionFor(DecodedOf(hello, "b64Data"))));
    if (form == Form::SendAndReceive) {
        JSObject acknowledge;
        // One call sends the provision message and takes the reply. The 23 is the exact size of
        // that reply, so no length is negotiated here.
        agent.SendAndRecvData(app, session, kProvisioningType, provision.get(), 23, acknowledge);
        EXPECT_EQ(DecodedOf(acknowledge, "b64Data").size(), 23u);
    } else {
        JSObject sent;
        if (svpName != nullptr) {
            agent.ProcessSVP(svpName, session, provision.get(), sent);
        } else {
            agent.SendData(app, session, kProvisioningType, provision.get(), sent);
        }
        EXPECT_EQ(IntOf(sent, "fnRetCode"), 0);
    }
    JSObject end;
    agent.EndProvisioning(app, session, 81, {}, end);
    EXPECT_EQ(IntOf(end, "pluginRetCode"), 0);
    EXPECT_EQ(IntOf(end, "fnRetCode"), 0);
    EXPECT_EQ(DecodedOf(end, "b64EncToken").size(), 81u);
}

// The same steps must reach the TAV_ exports when the app is given by name and the TAV3_ exports
// when it is given by instance. There is no SVP row by instance, because RunSession passes those
// calls a name.
TEST_F(AgentProvisioningTest, EachFormReachesTheExportsOfItsIdentity) {
    const struct {
        const char* label;
        bool byInstance;
        Form form;
        std::vector<std::string> journal;
    } cases[] = {
        {"plain data by name",
         false,
         Form::Plain,
         {"TAV_StartProvisioning app=\"demo-app\" -> 0 session=4096",
          "TAV_ReceiveData app=\"demo-app\" session=4096 type=600 len=0 -> 11 len=28",
          "TAV_ReceiveData app=\"demo-app\" session=4096 type=600 len=28 -> 0 len=28 reply=hello",
          "TAV_SendData app=\"demo-app\" session=4096 type=600 length=54 -> 0 message=provision",
          "TAV_EndProvisioning app=\"demo-app\" session=4096 len=81 -> 0 len=81"}},
        {"SVP messages by name",
         false,
         Form::Svp,
         {"TAV_StartProvisioning app=\"demo-app\" -> 0 session=4096",
          "TAV_GetSVPMessage app=\"demo-app\" session=4096 len=0 -> 11 len=28",
          "TAV_GetSVPMessage app=\"demo-app\" session=4096 len=28 -> 0 len=28 reply=hello",
          "TAV_ProcessSVPMessage app=\"demo-app\" session=4096 length=54 -> 0 message=provision",
          "TAV_EndProvisioning app=\"demo-app\" session=4096 len=81 -> 0 len=81"}},
        {"send and receive by name",
         false,
         Form::SendAndReceive,
         {"TAV_StartProvisioning app=\"demo-app\" -> 0 session=4096",
          "TAV_ReceiveData app=\"demo-app\" session=4096 type=600 len=0 -> 11 len=28",
          "TAV_ReceiveData app=\"demo-app\" session=4096 type=600 len=28 -> 0 len=28 reply=hello",
          "TAV_SendAndReceiveData app=\"demo-app\" session=4096 type=600 length=54 len=23 -> 0 len=23 "
          "message=provision reply=acknowledge",
          "TAV_EndProvisioning app=\"demo-app\" session=4096 len=81 -> 0 len=81"}},
        {"plain data by instance",
         true,
         Form::Plain,
         {"TAV3_StartProvisioning instance=1 -> 0 session=4096",
          "TAV3_ReceiveData instance=1 session=4096 type=600 len=0 -> 11 len=28",
          "TAV3_ReceiveData instance=1 session=4096 type=600 len=28 -> 0 len=28 reply=hello",
          "TAV3_SendData instance=1 session=4096 type=600 length=54 -> 0 message=provision",
          "TAV3_EndProvisioning instance=1 session=4096 len=81 -> 0 len=81"}},
        {"send and receive by instance",
         true,
         Form::SendAndReceive,
         {"TAV3_StartProvisioning instance=1 -> 0 session=4096",
          "TAV3_ReceiveData instance=1 session=4096 type=600 len=0 -> 11 len=28",
          "TAV3_ReceiveData instance=1 session=4096 type=600 len=28 -> 0 len=28 reply=hello",
          "TAV3_SendAndReceiveData instance=1 session=4096 type=600 length=54 len=23 -> 0 len=23 "
          "message=provision reply=acknowledge",
          "TAV3_EndProvisioning instance=1 session=4096 len=81 -> 0 len=81"}},
    };
    // Each row expects session 4096 and, where used, instance 1 again, so the numbering must not
    // carry over from the adapter of the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const CZORPluginTAV agent("win32-ie");
        JSObject init;
        agent.Init(init);
        AppIdentity app = AppIdentity::Name(kApp);
        if (c.byInstance) {
            JSObject instance;
            agent.StartInstance(kApp, nullptr, nullptr, instance);
            app = AppIdentity::Instance(static_cast<uint32_t>(IntOf(instance, "instanceID")));
        }
        // Takes up the lines written by Init and StartInstance, so that the comparison below sees
        // the session's own calls only.
        NewJournalLines();
        RunSession(agent, app, c.form);
        EXPECT_EQ(NewJournalLines(), c.journal);
    }
}

// pluginRetCode is 0 in both halves because the adapter did reach the agent; the agent's refusal
// shows in fnRetCode alone.
TEST_F(AgentProvisioningTest, StartAnswersASessionOnlyWithSuccess) {
    const CZORPluginTAV agent("win32-ie");
    JSObject init;
    agent.Init(init);
    JSObject started;
    agent.StartProvisioning(AppIdentity::Name(kApp), started);
    EXPECT_EQ(IntOf(started, "pluginRetCode"), 0);
    EXPECT_EQ(IntOf(started, "fnRetCode"), 0);
    EXPECT_EQ(IntOf(started, "sessionHandle"), 4096);

    simulator_.SetText(ZorSim::kFailExport, L"TAV_StartProvisioning");
    JSObject refused;
    agent.StartProvisioning(AppIdentity::Name(kApp), refused);
    EXPECT_EQ(IntOf(refused, "pluginRetCode"), 0);
    EXPECT_EQ(IntOf(refused, "fnRetCode"), static_cast<int32_t>(ZorSim::kDefaultFailStatus));
    // The property must be missing, not zero, or a script could take the number for a handle.
    EXPECT_FALSE(refused.HasProperty("sessionHandle"));
}

// Input text is decoded skipping what is not base64; none reaches the agent as no bytes.
TEST_F(AgentProvisioningTest, SentDataIsTheDecodedText) {
    const CZORPluginTAV agent("win32-ie");
    JSObject init;
    agent.Init(init);
    // QUJD decodes to ABC, three bytes. In the padded row the line feeds drop out, which leaves
    // QUJDRA==, or ABCD, four bytes. The length in the journal is the decoded size.
    const struct {
        const char* label;
        bool svp;
        std::string text;
        const char* journal;
    } cases[] = {
        {"no text", false, "", "TAV_SendData app=\"demo-app\" session=4096 type=600 length=0 -> 41"},
        {"three bytes", false, "QUJD", "TAV_SendData app=\"demo-app\" session=4096 type=600 length=3 -> 41"},
        {"line feeds and padding", false, "QU\nJD\nRA==\n",
         "TAV_SendData app=\"demo-app\" session=4096 type=600 length=4 -> 41"},
        {"SVP, no text", true, "", "TAV_ProcessSVPMessage app=\"demo-app\" session=4096 length=0 -> 41"},
        {"SVP, three bytes", true, "QUJD", "TAV_ProcessSVPMessage app=\"demo-app\" session=4096 length=3 -> 41"},
    };
    const AppIdentity app = AppIdentity::Name(kApp);
    JSObject started;
    // All rows share one session that has already given its hello; each refusal leaves it open for
    // the next row.
    agent.StartProvisioning(app, started);
    JSObject hello;
    agent.RecvData(app, 4096, kProvisioningType, 28, hello);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ScriptText data(c.text);
        NewJournalLines();
        JSObject sent;
        if (c.svp) {
            agent.ProcessSVP(kApp, 4096, data.get(), sent);
        } else {
            agent.SendData(app, 4096, kProvisioningType, data.get(), sent);
        }
        // The adapter did its part, so its code is 0. The 0x29 below is the agent's own answer,
        // the 41 of the journal lines.
        EXPECT_EQ(IntOf(sent, "pluginRetCode"), 0);
        EXPECT_EQ(IntOf(sent, "fnRetCode"), 0x29);  // not a provision message
        EXPECT_EQ(NewJournalLines(), std::vector<std::string>{c.journal});
    }
}

// The page's copy of the token and the files are separate outcomes. With a bad file name, a bad
// binding domain or an existing file the plugin code is 19 or 18, yet fnRetCode is 0 and
// b64EncToken is still written, so the page has the token even when a file was refused.
TEST_F(AgentProvisioningTest, EndStoresTheTokenWhereTheTargetSays) {
    const std::string existing = "an older token";
    const struct {
        const char* label;
        TokenFileTarget target;
        // The room the page offers. 81 fits exactly, 0 is answered with 11 and the needed length,
        // and -1 gives the codes 14 and 10. 65536 + 81 is 65617, whose low 16 bits are 81, and
        // must succeed as well.
        int32_t expectedLength;
        const wchar_t* failExport;
        bool placeExisting;  // "t" in the page's origin folder
        int32_t pluginRetCode;
        int32_t fnRetCode;
        bool token;  // "b64EncToken" written
        // Paths that must hold the token afterwards. With a bad binding domain the file in the
        // page's folder is still expected, so one refused target does not undo the other.
        std::vector<std::string> files;
    } cases[] = {
        {"no file name", {}, 81, nullptr, false, 0, 0, true, {}},
        {"an empty file name", {kOrigin, nullptr, ""}, 81, nullptr, false, 0, 0, true, {}},
        {"unbound", {nullptr, nullptr, "t"}, 81, nullptr, false, 0, 0, true, {"t"}},
        {"bound to the page", {kOrigin, nullptr, "t"}, 81, nullptr, false, 0, 0, true, {"https_bank.example\\t"}},
        {"bound to the page and a binding domain",
         {kOrigin, "https_other.example_8443", "Token"},
         81,
         nullptr,
         false,
         0,
         0,
         true,
         {"https_bank.example\\Token", "https_other.example_8443\\Token"}},
        {"a file name with a path", {kOrigin, nullptr, "..\\t"}, 81, nullptr, false, 19, 0, true, {}},
        {"a binding domain with a blank",
         {kOrigin, "other example", "t"},
         81,
         nullptr,
         false,
         19,
         0,
         true,
         {"https_bank.example\\t"}},
        {"a file of that name exists", {kOrigin, nullptr, "t"}, 81, nullptr, true, 18, 0, true, {}},
        {"no room for the token", {kOrigin, nullptr, "t"}, 0, nullptr, false, 0, 11, false, {}},
        {"room beyond 16 bits",
         {kOrigin, nullptr, "t"},
         65536 + 81,
         nullptr,
         false,
         0,
         0,
         true,
         {"https_bank.example\\t"}},
        {"a negative length", {kOrigin, nullptr, "t"}, -1, nullptr, false, 14, 10, false, {}},
        {"the agent refuses", {kOrigin, nullptr, "t"}, 81, L"TAV_EndProvisioning", false, 0, 0x2F, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const CZORPluginTAV agent("win32-ie");
        JSObject init;
        agent.Init(init);
        const AppIdentity app = AppIdentity::Name(kApp);
        const int32_t session = ProvisionedSession(agent, app);
        // Has to be there before the end call. The new token may not replace it: the row expects
        // code 18 and the older text unchanged.
        if (c.placeExisting) PlaceToken("https_bank.example\\t", existing);
        simulator_.SetText(ZorSim::kFailExport, c.failExport != nullptr ? c.failExport : L"");
        JSObject end;
        agent.EndProvisioning(app, session, c.expectedLength, c.target, end);
        EXPECT_EQ(IntOf(end, "pluginRetCode"), c.pluginRetCode);
        EXPECT_EQ(IntOf(end, "fnRetCode"), c.fnRetCode);
        EXPECT_EQ(end.HasProperty("b64EncToken"), c.token);
        // Only status 11 comes with a needed length. The negative length fails with 10 and must
        // not write the property.
        EXPECT_EQ(end.HasProperty("requiredEncTokenLen"), c.fnRetCode == 11);
        if (c.fnRetCode == 11) {
            EXPECT_EQ(IntOf(end, "requiredEncTokenLen"), 81);
        }
        // The files are checked against the token this call returned, so page and disk must hold
        // the same bytes.
        const std::string token = c.token ? Text(DecodedOf(end, "b64EncToken")) : std::string();
        if (c.token) {
            EXPECT_EQ(token.size(), 81u);
        }
        TokenTesting::Files expected;
        for (const std::string& file : c.files) expected[file] = token;
        if (c.placeExisting) expected["https_bank.example\\t"] = existing;
        // Comparing the whole map also catches a file that should not exist, such as one in a
        // second folder.
        EXPECT_EQ(TokenFiles(), expected);
        simulator_.SetText(ZorSim::kFailExport, L"");
        RemoveTokenFiles();
    }
}

// Run in a process of its own, under a debugger that collects its debug output.
ZOR_CHILD_MODE(ProvisioningOperationLines) {
    // Init is not called, and session 1 was never handed out: these calls are meant to fail and
    // leave only their log lines.
    const CZORPluginTAV agent("win32-ie");
    const AppIdentity app = AppIdentity::Name(kApp);
    JSObject r[7];
    agent.StartProvisioning(app, r[0]);
    agent.SendData(app, 1, kProvisioningType, {}, r[1]);
    agent.SendAndRecvData(app, 1, kProvisioningType, {}, 16, r[2]);
    agent.ProcessSVP(kApp, 1, {}, r[3]);
    agent.GetSVP(kApp, 1, 16, r[4]);
    agent.EndProvisioning(app, 1, 16, {}, r[5]);
    agent.GetOTP(app, OtpRequest{}, r[6]);
    return 0;
}

TEST_F(AgentProvisioningTest, OperationsLogUnderTheirNames) {
    // Both changes come before the child starts, so that they are in place for its first call.
    installFolder_.Remove();
    logLevel_.SetDword(1);
    const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("ProvisioningOperationLines");
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    const std::string prefix = "[" + std::to_string(run.mainThreadId) + "] [pTAV] ";
    std::vector<std::string> expected;
    for (const char* name :
         {"StartProvisioning", "SendData", "SendAndRecvData", "ProcessSVP", "GetSVP", "EndProvisioning", "GetOTP"}) {
        // An operation logs its name, then its name with two codes. SendData gives "SendData" and
        // then "SendData:10, 10", so the seven operations make fourteen lines.
        expected.push_back(prefix + name + "\n");
        expected.push_back(prefix + name + ":10, 10\n");
    }
    EXPECT_EQ(run.Texts(), expected);
}

}  // namespace
