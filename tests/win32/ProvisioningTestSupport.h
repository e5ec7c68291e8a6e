#pragma once
// Provisioning against the simulated agent for the adapter's and the
// control's tests: a scratch profile whose token folder starts empty, the
// simulator's journal of what the agent received, and the server's side of
// the simulated protocol (the provision for a hello).
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "AgentTestSupport.h"
#include "TokenTestSupport.h"
#include "agent/AgentBuffers.h"
#include "agent/CZORPluginTAV.h"

namespace ProvisioningTesting {

using Bytes = std::vector<uint8_t>;

inline constexpr int32_t kProvisioningType = 600;
inline constexpr char kApp[] = "demo-app";
inline constexpr char kOrigin[] = "https_bank.example";
// RFC 4226, Appendix D: the secret and its passwords for counters 0 to 9.
inline constexpr char kRfcSecret[] = "12345678901234567890";
extern const std::vector<std::string> kRfcPasswords;

// The provision of the RFC secret (6 digits, counter 0) for a hello.
Bytes ProvisionFor(const Bytes& hello);
std::string Base64(const Bytes& bytes);
std::string Base64(const std::string& bytes);

// Base64 text that lives as long as the object, as script's would.
class ScriptText {
public:
    explicit ScriptText(std::string text) : text_(std::move(text)) {}
    OrvexWebAPI::Base64Text get() const { return {text_.empty() ? nullptr : text_.c_str(), text_.size()}; }

private:
    std::string text_;
};

// Must be made before anything derives the base folder, which is kept once per process.
struct ScratchProfile {
    ScratchProfile();
};

// The primary install, a fresh last update, an empty token folder and the
// journal of the simulator's calls.
class ProvisioningTest : private ScratchProfile, public AgentTesting::AgentEnvironment {
protected:
    void SetUp() override;
    void TearDown() override;

    // The journal's lines written since the last call.
    std::vector<std::string> NewJournalLines();
    // Files below the token folder ("https_bank.example\\t").
    TokenTesting::Files TokenFiles() const;
    void PlaceToken(const std::string& relative, const std::string& bytes);
    void RemoveTokenFiles();

    // A session by name or instance, after hello and provision; answers its handle.
    int32_t ProvisionedSession(const OrvexWebAPI::CZORPluginTAV& agent, const OrvexWebAPI::AppIdentity& app);
    // The token of a finished session, unstored.
    std::string ProvisionedToken(const OrvexWebAPI::CZORPluginTAV& agent);

    std::wstring library_;
    std::string base_;

private:
    std::wstring journal_;
    size_t journal_seen_ = 0;
};

}  // namespace ProvisioningTesting
