// The adapter's GetOTP against the simulated agent: which token the password
// is made from (script's text, the named token file of the page's origin or
// the unbound one), what the agent receives, and the keys of each outcome.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProvisioningTestSupport.h"
#include "SimulatorSettings.h"

namespace {

using namespace ProvisioningTesting;
using AgentTesting::DecodedOf;
using AgentTesting::IntOf;
using AgentTesting::TextOf;
using OrvexWebAPI::AppIdentity;
using OrvexWebAPI::CZORPluginTAV;
using OrvexWebAPI::JSObject;
using OrvexWebAPI::OtpRequest;

using AgentOneTimePasswordTest = ProvisioningTest;

// Builds the line the simulator is expected to write for one call. The lengths are the bytes
// received after decoding, lengthsIn is the room offered, and outcome is the status in decimal,
// followed by the resulting lengths where there are any. Application and session are fixed, so
// requests must use kApp and 7.
std::string Journal(const char* tokenLength, const char* vendorLength, const char* lengthsIn, const char* outcome) {
    return std::string("TAV_GetOTP app=\"demo-app\" session=7 tokenLength=") + tokenLength +
           " vendorLength=" + vendorLength + " " + lengthsIn + " -> " + outcome;
}

TEST_F(AgentOneTimePasswordTest, ThePasswordComesFromTheTextElseTheNamedFile) {
    const CZORPluginTAV agent("win32-ie");
    JSObject init;
    agent.Init(init);
    // A token that has not made a password yet: it gives kRfcPasswords[0]. Its 81 bytes are the
    // length used throughout the cases.
    const std::string counter0 = ProvisionedToken(agent);
    ASSERT_EQ(counter0.size(), 81u);
    JSObject advanced;
    const ScriptText counter0Text(Base64(counter0));
    OtpRequest first;
    first.token = counter0Text.get();
    first.expectedOtpLength = 6;
    first.expectedTokenLength = 81;
    // Uses the token once to obtain its successor, which gives kRfcPasswords[1]. The two tokens
    // can then be told apart by their passwords.
    agent.GetOTP(AppIdentity::Name(kApp), first, advanced);
    ASSERT_EQ(TextOf(advanced, "OTP"), kRfcPasswords[0]);
    const Bytes counter1 = DecodedOf(advanced, "b64EncToken");
    // The same file name gets counter1 under the page's origin and counter0 outside it. Asking for
    // "bound" must therefore give password 1; password 0 would mean that the unbound file was
    // taken.
    PlaceToken("https_bank.example\\bound", std::string(counter1.begin(), counter1.end()));
    PlaceToken("bound", counter0);
    PlaceToken("unbound", counter0);
    std::string damaged = counter0;
    // One flipped bit keeps the length at 81, so the token reaches the agent, which answers 0x30,
    // written as 48 in the journal.
    damaged[40] ^= 1;

    const std::string lengths = "otpLen=6 newTokenLen=81";
    const std::string answered = "0 otpLen=6 newTokenLen=81";
    const struct {
        const char* label;
        std::string text;
        // Used only when text is empty. A file that cannot be used gives 20 and 10 without a call
        // to the agent, while a null or empty name sends an empty token, which the agent refuses
        // with 0x21.
        const char* fileName;
        const char* origin;
        // "AQID\n" decodes to three bytes, hence the vendorLength of 3 in that row: the line break
        // must not count or make the decoding fail.
        std::string vendor;
        // The room offered for the password and, in the next field, for the new token. 5 is too
        // little for six digits and gives 11 with the needed lengths. A token length of 0 beside a
        // password length of 6 succeeds, without a new token.
        uint16_t otpLength;
        uint16_t tokenLength;
        const wchar_t* failExport;
        int32_t pluginRetCode;
        int32_t fnRetCode;
        std::string password;  // empty: no "OTP"
        bool newToken;
        std::string journal;  // empty: the agent is not called
    } cases[] = {
        {"text", Base64(counter0), nullptr, kOrigin, "", 6, 81, nullptr, 0, 0, kRfcPasswords[0], true,
         Journal("81", "0", lengths.c_str(), answered.c_str())},
        {"text and a file name", Base64(counter0), "bound", kOrigin, "", 6, 81, nullptr, 0, 0, kRfcPasswords[0], true,
         Journal("81", "0", lengths.c_str(), answered.c_str())},
        {"the origin's file before the unbound one", "", "bound", kOrigin, "", 6, 81, nullptr, 0, 0, kRfcPasswords[1],
         true, Journal("81", "0", lengths.c_str(), answered.c_str())},
        {"an unbound file", "", "unbound", kOrigin, "", 6, 81, nullptr, 0, 0, kRfcPasswords[0], true,
         Journal("81", "0", lengths.c_str(), answered.c_str())},
        {"a file name without page origin", "", "unbound", nullptr, "", 6, 81, nullptr, 20, 10, "", false, ""},
        {"a missing file", "", "missing", kOrigin, "", 6, 81, nullptr, 20, 10, "", false, ""},
        {"a file name with a path", "", "..\\ZOR_tokens\\unbound", kOrigin, "", 6, 81, nullptr, 20, 10, "", false, ""},
        {"a file name in other letter case", "", "Unbound", kOrigin, "", 6, 81, nullptr, 20, 10, "", false, ""},
        {"neither text nor file name", "", nullptr, kOrigin, "", 6, 81, nullptr, 0, 0x21, "", false,
         Journal("0", "0", lengths.c_str(), "33")},
        {"an empty file name", "", "", kOrigin, "", 6, 81, nullptr, 0, 0x21, "", false,
         Journal("0", "0", lengths.c_str(), "33")},
        {"no room at all", Base64(counter0), nullptr, kOrigin, "", 0, 0, nullptr, 0, 11, "", false,
         Journal("81", "0", "otpLen=0 newTokenLen=0", "11 otpLen=6 newTokenLen=81")},
        {"no room for the password", Base64(counter0), nullptr, kOrigin, "", 5, 81, nullptr, 0, 11, "", false,
         Journal("81", "0", "otpLen=5 newTokenLen=81", "11 otpLen=6 newTokenLen=81")},
        {"no new token asked", Base64(counter0), nullptr, kOrigin, "", 6, 0, nullptr, 0, 0, kRfcPasswords[0], false,
         Journal("81", "0", "otpLen=6 newTokenLen=0", "0 otpLen=6 newTokenLen=0")},
        {"vendor data", Base64(counter0), nullptr, kOrigin, "AQID\n", 6, 81, nullptr, 0, 0, kRfcPasswords[0], true,
         Journal("81", "3", lengths.c_str(), answered.c_str())},
        {"a damaged token", Base64(damaged), nullptr, kOrigin, "", 6, 81, nullptr, 0, 0x30, "", false,
         Journal("81", "0", lengths.c_str(), "48")},
        {"the agent refuses", Base64(counter0), nullptr, kOrigin, "", 6, 81, L"TAV_GetOTP", 0, 0x2F, "", false,
         Journal("81", "0", lengths.c_str(), "47")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Written for every case, also those without a failing export, so that no failure carries
        // over from the case before.
        simulator_.SetText(ZorSim::kFailExport, c.failExport != nullptr ? c.failExport : L"");
        // The request keeps plain pointers into text and vendor, so both must live until GetOTP
        // has returned.
        const ScriptText text(c.text);
        const ScriptText vendor(c.vendor);
        OtpRequest request;
        request.session = 7;
        request.token = text.get();
        request.vendorData = vendor.get();
        request.expectedOtpLength = c.otpLength;
        request.expectedTokenLength = c.tokenLength;
        request.origin = c.origin;
        request.fileName = c.fileName;
        // The lines so far are read and dropped, so the comparison at the end sees those of this
        // call alone.
        NewJournalLines();
        JSObject result;
        agent.GetOTP(AppIdentity::Name(kApp), request, result);
        EXPECT_EQ(IntOf(result, "pluginRetCode"), c.pluginRetCode);
        EXPECT_EQ(IntOf(result, "fnRetCode"), c.fnRetCode);
        // Both forms of the password appear together or not at all. A failed call must leave the
        // keys out, not give them empty.
        EXPECT_EQ(result.HasProperty("OTP"), !c.password.empty());
        EXPECT_EQ(result.HasProperty("b64OTP"), !c.password.empty());
        if (!c.password.empty()) {
            EXPECT_EQ(TextOf(result, "OTP"), c.password);
            EXPECT_EQ(TextOf(result, "b64OTP"), Base64(c.password));
        }
        EXPECT_EQ(result.HasProperty("b64EncToken"), c.newToken);
        if (c.newToken) {
            EXPECT_EQ(DecodedOf(result, "b64EncToken").size(), 81u);
        }
        // The needed lengths are given only with status 11. They are 6 and 81 also in the row
        // where the token's room was already sufficient.
        EXPECT_EQ(result.HasProperty("requiredOTPDataLen"), c.fnRetCode == 11);
        EXPECT_EQ(result.HasProperty("requiredEncTokenDataLen"), c.fnRetCode == 11);
        if (c.fnRetCode == 11) {
            EXPECT_EQ(IntOf(result, "requiredOTPDataLen"), 6);
            EXPECT_EQ(IntOf(result, "requiredEncTokenDataLen"), 81);
        }
        // An empty journal text means that the plugin refused by itself, and then no line at all
        // may appear.
        EXPECT_EQ(NewJournalLines(), c.journal.empty() ? std::vector<std::string>{} : std::vector{c.journal});
    }
}

TEST_F(AgentOneTimePasswordTest, TheFedBackTokenGivesTheNextCounter) {
    const CZORPluginTAV agent("win32-ie");
    JSObject init;
    agent.Init(init);
    JSObject started;
    agent.StartInstance(kApp, nullptr, nullptr, started);
    // This test passes the application by instance identifier, where the other one passes it by
    // name.
    const AppIdentity instance = AppIdentity::Instance(static_cast<uint32_t>(IntOf(started, "instanceID")));
    std::string token = Base64(ProvisionedToken(agent));
    // Each round must give the next password of the list. This works only because the token is
    // replaced at the end of the round; with the same token the first password would come again.
    for (const std::string& expected : kRfcPasswords) {
        SCOPED_TRACE(expected);
        const ScriptText text(token);
        OtpRequest request;
        request.token = text.get();
        request.expectedOtpLength = 6;
        request.expectedTokenLength = 81;
        JSObject result;
        agent.GetOTP(instance, request, result);
        EXPECT_EQ(IntOf(result, "fnRetCode"), 0);
        EXPECT_EQ(TextOf(result, "OTP"), expected);
        // Taken over as the Base64 text it came in, the way script would hand it back. A failed
        // round leaves no usable token, so the rounds after it fail too.
        token = TextOf(result, "b64EncToken");
    }
}

}  // namespace
