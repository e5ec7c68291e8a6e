/*
 * Builds the provision message for the simulator, takes sessions through the adapter, and gives
 * each test an empty token folder and journal. A session runs in a fixed order: start, receive the
 * hello, answer it with a provision that repeats the hello's nonce, then end it to get the token.
 * SetUp and NewJournalLines share the journal's path and the count of lines already read, so a
 * test gets each line once.
 */
#include "ProvisioningTestSupport.h"

#include <filesystem>
#include <iterator>
#include <system_error>

#include "AgentSimulatorFixture.h"
#include "SimulatorSettings.h"
#include "script/Base64.h"
#include "support/ScratchAppData.h"

namespace ProvisioningTesting {

using AgentTesting::DecodedOf;
using AgentTesting::IntOf;
using OrvexWebAPI::AppIdentity;
using OrvexWebAPI::JSObject;

const std::vector<std::string> kRfcPasswords = {"755224", "287082", "359152", "969429", "338314",
                                                "254676", "287922", "162583", "399871", "520489"};

namespace {
constexpr size_t kHelloNonceAt = 12;
constexpr size_t kNonceSize = 16;

}  // namespace

// The message has 54 bytes: 8 of header, 16 of nonce, 1 for the digits, 8 for the counter, 1 for
// the secret's length and 20 of secret. The 46 in the header is what follows it.
Bytes ProvisionFor(const Bytes& hello) {
    static const uint8_t kHeader[] = {'Z', 'S', 'I', 'M', 1, 2, 46, 0};
    Bytes message(std::begin(kHeader), std::end(kHeader));
    message.reserve(54);
    // A hello shorter than 28 bytes adds no nonce, which avoids reading past its end.
    if (hello.size() >= kHelloNonceAt + kNonceSize)
        message.insert(message.end(), hello.begin() + kHelloNonceAt, hello.begin() + kHelloNonceAt + kNonceSize);
    message.push_back(6);
    message.insert(message.end(), 8, 0);
    const std::string secret = kRfcSecret;
    message.push_back(static_cast<uint8_t>(secret.size()));
    message.insert(message.end(), secret.begin(), secret.end());
    return message;
}

std::string Base64(const Bytes& bytes) { return OrvexWebAPI::EncodeBase64(bytes.data(), bytes.size()); }

std::string Base64(const std::string& bytes) {
    return OrvexWebAPI::EncodeBase64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

ScratchProfile::ScratchProfile() { ZorTest::ScratchBasePath(); }

void ProvisioningTest::SetUp() {
    AgentEnvironment::SetUp();
    library_ = UseInstall(L"primary");
    base_ = ZorTest::ScratchBasePath();
    RemoveTokenFiles();
    journal_ = SimulatorTesting::TempFilePath(L"journal.txt");
    // Lines left by an earlier test would otherwise count as new, since the mark starts again at
    // 0.
    DeleteFileW(journal_.c_str());
    journal_seen_ = 0;
    simulator_.SetText(ZorSim::kJournal, journal_);
}

void ProvisioningTest::TearDown() {
    RemoveTokenFiles();
    DeleteFileW(journal_.c_str());
}

std::vector<std::string> ProvisioningTest::NewJournalLines() {
    const std::vector<std::string> lines = SimulatorTesting::ReadLines(journal_);
    // With 3 lines seen and 5 in the file, the last 2 are returned. The minimum keeps the start
    // inside the vector if the file has become shorter.
    const std::vector<std::string> fresh(lines.begin() + std::min(journal_seen_, lines.size()), lines.end());
    journal_seen_ = lines.size();
    return fresh;
}

void ProvisioningTest::RemoveTokenFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(base_ + "ZOR_tokens", ignored);
}

TokenTesting::Files ProvisioningTest::TokenFiles() const { return TokenTesting::FilesBelow(base_ + "ZOR_tokens"); }

void ProvisioningTest::PlaceToken(const std::string& relative, const std::string& bytes) {
    TokenTesting::PlaceFile(base_ + "ZOR_tokens\\" + relative, bytes);
}

int32_t ProvisioningTest::ProvisionedSession(const OrvexWebAPI::CZORPluginTAV& agent, const AppIdentity& app) {
    JSObject started;
    agent.StartProvisioning(app, started);
    const int32_t session = IntOf(started, "sessionHandle");
    JSObject hello;
    agent.RecvData(app, session, kProvisioningType, 28, hello);
    // SendData gets a pointer into this text, so the object has to outlive the call.
    const ScriptText provision(Base64(ProvisionFor(DecodedOf(hello, "b64Data"))));
    JSObject sent;
    agent.SendData(app, session, kProvisioningType, provision.get(), sent);
    EXPECT_EQ(IntOf(sent, "fnRetCode"), 0);
    return session;
}

std::string ProvisioningTest::ProvisionedToken(const OrvexWebAPI::CZORPluginTAV& agent) {
    const AppIdentity app = AppIdentity::Name(kApp);
    const int32_t session = ProvisionedSession(agent, app);
    JSObject end;
    agent.EndProvisioning(app, session, 81, {}, end);
    const Bytes token = DecodedOf(end, "b64EncToken");
    return std::string(token.begin(), token.end());
}

}  // namespace ProvisioningTesting
