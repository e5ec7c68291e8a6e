// Provisioning sessions, for now with stand-in messages: the device answers
// every receive with a fresh message naming the session, and ends a session
// with an opaque token blob. A session belongs to the application name or
// the instance that started it; another owner's calls on it are refused.

#include <vector>

#include "AgentExports.h"
#include "ExportCall.h"
#include "OutputBuffer.h"
#include "SessionOwners.h"

namespace {

constexpr int32_t kSvpDataType = 600;

uint64_t Mix(uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

void AppendLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void AppendFiller(std::vector<uint8_t>& bytes, uint64_t seed, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<uint8_t>(Mix(seed + i)));
    }
}

std::vector<uint8_t> DeviceMessage(int32_t session, int32_t dataType, uint16_t sequence) {
    std::vector<uint8_t> message = {'Z', 'S', 'I', 'M'};
    AppendLittleEndian(message, static_cast<uint32_t>(dataType), 4);
    AppendLittleEndian(message, static_cast<uint32_t>(session), 4);
    AppendLittleEndian(message, sequence, 2);
    AppendFiller(message, (static_cast<uint64_t>(static_cast<uint32_t>(session)) << 16) | sequence, 16);
    return message;
}

std::vector<uint8_t> TokenBlob(const SessionOwner& owner, int32_t session, const ProvisioningSession& state) {
    std::vector<uint8_t> token = {'Z', 'S', 'T', 'K', 0x01};
    AppendLittleEndian(token, static_cast<uint32_t>(session), 4);
    AppendLittleEndian(token, owner.instance, 4);
    AppendLittleEndian(token, state.bytesReceived, 4);
    AppendFiller(token, ~static_cast<uint64_t>(static_cast<uint32_t>(session)), 32);
    return token;
}

ProvisioningSession* FindSession(ExportCall& call, const SessionOwner& owner, int32_t session) {
    const auto found = call.Device().sessions.find(session);
    if (found == call.Device().sessions.end() || !(found->second.owner == owner)) {
        return nullptr;
    }
    return &found->second;
}

TavStatus StartSession(ExportCall& call, const SessionOwner& owner, int32_t* session) {
    if (session == nullptr) {
        return ZorSim::kStatusInvalidArgument;
    }
    SimulatorState& state = call.Device();
    const int32_t id = state.nextSession;
    state.sessions[id] = ProvisioningSession{owner};
    ++state.nextSession;
    *session = id;
    call.Output("session", id);
    return kTavOk;
}

TavStatus SendData(ExportCall& call, const SessionOwner& owner, int32_t session, uint32_t length, const uint8_t* data) {
    ProvisioningSession* found = FindSession(call, owner, session);
    if (found == nullptr) {
        return ZorSim::kStatusUnknownSession;
    }
    if (length > 0 && data == nullptr) {
        return ZorSim::kStatusInvalidArgument;
    }
    found->bytesReceived += length;
    return kTavOk;
}

// The device's next message; a refused exchange (a short buffer among them)
// leaves the session as it was, so that the caller can ask again.
TavStatus Exchange(ExportCall& call, const SessionOwner& owner, int32_t session, int32_t dataType, uint32_t inLength,
                   const uint8_t* in, uint16_t* len, uint8_t* out) {
    ProvisioningSession* found = FindSession(call, owner, session);
    if (found == nullptr) {
        return ZorSim::kStatusUnknownSession;
    }
    if (inLength > 0 && in == nullptr) {
        return ZorSim::kStatusInvalidArgument;
    }
    const TavStatus status = CopyOut(call, "len", DeviceMessage(session, dataType, found->messagesSent), len, out);
    if (status == kTavOk) {
        found->bytesReceived += inLength;
        ++found->messagesSent;
    }
    return status;
}

TavStatus EndSession(ExportCall& call, const SessionOwner& owner, int32_t session, uint16_t* len, uint8_t* token) {
    ProvisioningSession* found = FindSession(call, owner, session);
    if (found == nullptr) {
        return ZorSim::kStatusUnknownSession;
    }
    const TavStatus status = CopyOut(call, "len", TokenBlob(owner, session, *found), len, token);
    if (status == kTavOk) {
        call.Device().sessions.erase(session);
    }
    return status;
}

}  // namespace

extern "C" TavStatus TAV_API TAV_StartProvisioning(const char* app, int32_t* session) {
    return RunExport("TAV_StartProvisioning", {ArgText("app", app)}, [&](ExportCall& call) {
        SessionOwner owner;
        if (const TavStatus refused = OwnerByName(call, app, owner)) {
            return refused;
        }
        return StartSession(call, owner, session);
    });
}

extern "C" TavStatus TAV_API TAV3_StartProvisioning(uint32_t instance, int32_t* session) {
    return RunExport("TAV3_StartProvisioning", {ArgNumber("instance", instance)}, [&](ExportCall& call) {
        SessionOwner owner;
        if (const TavStatus refused = OwnerByInstance(call, instance, owner)) {
            return refused;
        }
        return StartSession(call, owner, session);
    });
}

extern "C" TavStatus TAV_API TAV_SendData(const char* app, int32_t session, int32_t dataType, uint32_t length,
                                          const uint8_t* data) {
    return RunExport(
        "TAV_SendData",
        {ArgText("app", app), ArgNumber("session", session), ArgNumber("type", dataType), ArgNumber("length", length)},
        [&](ExportCall& call) {
            SessionOwner owner;
            if (const TavStatus refused = OwnerByName(call, app, owner)) {
                return refused;
            }
            return SendData(call, owner, session, length, data);
        });
}

extern "C" TavStatus TAV_API TAV3_SendData(uint32_t instance, int32_t session, int32_t dataType, uint32_t length,
                                           const uint8_t* data) {
    return RunExport("TAV3_SendData",
                     {ArgNumber("instance", instance), ArgNumber("session", session), ArgNumber("type", dataType),
                      ArgNumber("length", length)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByInstance(call, instance, owner)) {
                             return refused;
                         }
                         return SendData(call, owner, session, length, data);
                     });
}

extern "C" TavStatus TAV_API TAV_ReceiveData(const char* app, int32_t session, int32_t dataType, uint16_t* len,
                                             uint8_t* out) {
    return RunExport(
        "TAV_ReceiveData",
        {ArgText("app", app), ArgNumber("session", session), ArgNumber("type", dataType), ArgCapacity("len", len)},
        [&](ExportCall& call) {
            SessionOwner owner;
            if (const TavStatus refused = OwnerByName(call, app, owner)) {
                return refused;
            }
            return Exchange(call, owner, session, dataType, 0, nullptr, len, out);
        });
}

extern "C" TavStatus TAV_API TAV3_ReceiveData(uint32_t instance, int32_t session, int32_t dataType, uint16_t* len,
                                              uint8_t* out) {
    return RunExport("TAV3_ReceiveData",
                     {ArgNumber("instance", instance), ArgNumber("session", session), ArgNumber("type", dataType),
                      ArgCapacity("len", len)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByInstance(call, instance, owner)) {
                             return refused;
                         }
                         return Exchange(call, owner, session, dataType, 0, nullptr, len, out);
                     });
}

extern "C" TavStatus TAV_API TAV_SendAndReceiveData(const char* app, int32_t session, int32_t dataType,
                                                    uint32_t inLength, const uint8_t* in, uint16_t* len, uint8_t* out) {
    return RunExport("TAV_SendAndReceiveData",
                     {ArgText("app", app), ArgNumber("session", session), ArgNumber("type", dataType),
                      ArgNumber("length", inLength), ArgCapacity("len", len)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByName(call, app, owner)) {
                             return refused;
                         }
                         return Exchange(call, owner, session, dataType, inLength, in, len, out);
                     });
}

extern "C" TavStatus TAV_API TAV3_SendAndReceiveData(uint32_t instance, int32_t session, int32_t dataType,
                                                     uint32_t inLength, const uint8_t* in, uint16_t* len,
                                                     uint8_t* out) {
    return RunExport("TAV3_SendAndReceiveData",
                     {ArgNumber("instance", instance), ArgNumber("session", session), ArgNumber("type", dataType),
                      ArgNumber("length", inLength), ArgCapacity("len", len)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByInstance(call, instance, owner)) {
                             return refused;
                         }
                         return Exchange(call, owner, session, dataType, inLength, in, len, out);
                     });
}

extern "C" TavStatus TAV_API TAV_ProcessSVPMessage(const char* app, int32_t session, uint32_t length,
                                                   const uint8_t* data) {
    return RunExport("TAV_ProcessSVPMessage",
                     {ArgText("app", app), ArgNumber("session", session), ArgNumber("length", length)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByName(call, app, owner)) {
                             return refused;
                         }
                         return SendData(call, owner, session, length, data);
                     });
}

extern "C" TavStatus TAV_API TAV_GetSVPMessage(const char* app, int32_t session, uint16_t* len, uint8_t* out) {
    return RunExport("TAV_GetSVPMessage", {ArgText("app", app), ArgNumber("session", session), ArgCapacity("len", len)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByName(call, app, owner)) {
                             return refused;
                         }
                         return Exchange(call, owner, session, kSvpDataType, 0, nullptr, len, out);
                     });
}

extern "C" TavStatus TAV_API TAV_EndProvisioning(const char* app, int32_t session, uint16_t* len, uint8_t* token) {
    return RunExport("TAV_EndProvisioning",
                     {ArgText("app", app), ArgNumber("session", session), ArgCapacity("len", len)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByName(call, app, owner)) {
                             return refused;
                         }
                         return EndSession(call, owner, session, len, token);
                     });
}

extern "C" TavStatus TAV_API TAV3_EndProvisioning(uint32_t instance, int32_t session, uint16_t* len, uint8_t* token) {
    return RunExport("TAV3_EndProvisioning",
                     {ArgNumber("instance", instance), ArgNumber("session", session), ArgCapacity("len", len)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByInstance(call, instance, owner)) {
                             return refused;
                         }
                         return EndSession(call, owner, session, len, token);
                     });
}
