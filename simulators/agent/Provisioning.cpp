// Provisioning sessions: the device's side of the exchange whose messages
// ProvisioningMessages.h lays out, ending with a token sealed under the
// device key (SealedToken.h). A session belongs to the application name or
// the instance that started it; another owner's calls on it are refused. A
// refused call, a short buffer among them, leaves the session as it was, so
// that the caller can ask again.

#include <utility>
#include <vector>

#include "AgentExports.h"
#include "Cng.h"
#include "DeviceKey.h"
#include "ExportCall.h"
#include "OutputBuffer.h"
#include "SealedToken.h"
#include "SessionOwners.h"

namespace {

// A reply prepared but not yet delivered. The step in after is applied to the session only once
// the bytes have reached the caller, and kind is the word the journal shows for it.
struct DeviceMessage {
    std::vector<uint8_t> bytes;
    ProvisioningStep after = ProvisioningStep::Opened;
    const char* kind = nullptr;
};

// Looks a session up by number and owner. A number that does not exist and one that belongs to
// another owner both give null, so callers answer the same status for either. The result points
// into the device's own session table: writing through it changes the stored session, and it must
// not be used after that session is erased.
ProvisioningSession* FindSession(ExportCall& call, const SessionOwner& owner, int32_t session) {
    const auto found = call.Device().sessions.find(session);
    if (found == call.Device().sessions.end() || !(found->second.owner == owner)) {
        return nullptr;
    }
    return &found->second;
}

// The session of an exchange, which carries provisioning messages only.
TavStatus ExchangeSession(ExportCall& call, const SessionOwner& owner, int32_t session, int32_t dataType,
                          ProvisioningSession*& found) {
    // The session is looked up before the data type is judged, so a wrong type on an unknown
    // session is reported as an unknown session.
    found = FindSession(call, owner, session);
    if (found == nullptr) {
        return ZorSim::kStatusUnknownSession;
    }
    return dataType == kProvisioningDataType ? kTavOk : ZorSim::kStatusWrongDataType;
}

// What the session becomes once it takes the server's message.
TavStatus TakeServerMessage(const ProvisioningSession& current, uint32_t length, const uint8_t* data,
                            ProvisioningSession& next) {
    // A null pointer is accepted only with length 0; that empty view then goes to the parser,
    // which decides its status.
    if (length > 0 && data == nullptr) {
        return ZorSim::kStatusInvalidArgument;
    }
    ProvisionRequest request;
    // Parsing comes before the step check, so a malformed message gets the parser's status
    // whatever step the session is at.
    if (const TavStatus refused = ReadProvisionRequest(ByteView{data, length}, request)) {
        return refused;
    }
    // The server's message is taken only between the hello and the acknowledgement. Before the
    // hello was delivered the session is still Opened, and after one message was taken it is
    // Provisioned, so a second message is refused as well.
    if (current.step != ProvisioningStep::Greeted) {
        return ZorSim::kStatusOutOfOrder;
    }
    // The message has to carry the nonce this session sent in its hello, which ties it to this one
    // exchange; a message made for another session's nonce is refused here.
    if (request.nonce != current.nonce) {
        return ZorSim::kStatusWrongNonce;
    }
    // The result is built in next and current stays untouched, so the caller can still drop it.
    // Each field has to be set here, because the callers move next over the whole stored session:
    // an owner left out would make the session unreachable for the one who started it.
    next.owner = current.owner;
    next.step = ProvisioningStep::Provisioned;
    next.nonce = current.nonce;
    next.digits = request.digits;
    next.counter = request.counter;
    next.secret = std::move(request.secret);
    return kTavOk;
}

// What the device says next in a session at its step, if anything.
TavStatus NextDeviceMessage(int32_t id, const ProvisioningSession& session, DeviceMessage& message) {
    // The device speaks at two steps only. At Opened it has its hello to give, at Provisioned its
    // acknowledgement. At Greeted it waits for the server, and at Acknowledged it has nothing left
    // to say, so both fall to the out of order answer.
    switch (session.step) {
        case ProvisioningStep::Opened:
            message = {HelloMessage(id, session.nonce), ProvisioningStep::Greeted, "hello"};
            return kTavOk;
        // The acknowledgement states the size of the sealed token, computed from the secret's
        // length alone, so no device key is needed at this point.
        case ProvisioningStep::Provisioned:
            message = {AcknowledgeMessage(id, session.digits, session.counter,
                                          static_cast<uint16_t>(SealedTokenSize(session.secret.size()))),
                       ProvisioningStep::Acknowledged, "acknowledge"};
            return kTavOk;
        default: return ZorSim::kStatusOutOfOrder;
    }
}

TavStatus StartSession(ExportCall& call, const SessionOwner& owner, int32_t* session) {
    // Checked first, so that no session is created whose number could not be handed back.
    if (session == nullptr) {
        return ZorSim::kStatusInvalidArgument;
    }
    // A new session keeps its default step; only the owner and a fresh random nonce are filled in.
    // That nonce stays the same for the whole life of the session, as TakeServerMessage copies it
    // along.
    ProvisioningSession opened;
    opened.owner = owner;
    FillRandom(opened.nonce.data(), opened.nonce.size());
    SimulatorState& state = call.Device();
    // The number is read before the counter moves on: with nextSession at 5 the caller gets 5 and
    // the next start gets 6.
    const int32_t id = state.nextSession;
    state.sessions[id] = std::move(opened);
    ++state.nextSession;
    *session = id;
    call.Output("session", id);
    return kTavOk;
}

// Takes the server's message without asking for a reply. The acknowledgement can be fetched
// afterwards with a receive call, or skipped, since EndSession also accepts a session that is
// merely Provisioned.
TavStatus Send(ExportCall& call, const SessionOwner& owner, int32_t session, int32_t dataType, uint32_t length,
               const uint8_t* data) {
    ProvisioningSession* found = nullptr;
    if (const TavStatus refused = ExchangeSession(call, owner, session, dataType, found)) {
        return refused;
    }
    // The message is worked into a separate session first and replaces the stored one only when it
    // was accepted in full, so a refusal at any point changes nothing.
    ProvisioningSession next;
    if (const TavStatus refused = TakeServerMessage(*found, length, data, next)) {
        return refused;
    }
    *found = std::move(next);
    // Written after the stored session was replaced, so the journal names the message only when it
    // took effect.
    call.OutputWord("message", "provision");
    return kTavOk;
}

// A receive, after taking the server's message when one is given.
TavStatus Exchange(ExportCall& call, const SessionOwner& owner, int32_t session, int32_t dataType, uint32_t inLength,
                   const uint8_t* in, uint16_t* len, uint8_t* out) {
    ProvisioningSession* found = nullptr;
    if (const TavStatus refused = ExchangeSession(call, owner, session, dataType, found)) {
        return refused;
    }
    // Holds the state after the server's message until the reply is delivered; it stays unused in
    // a plain receive.
    ProvisioningSession taken;
    // The length alone decides whether this is a send and receive or a plain receive; with length
    // 0 the input pointer is ignored. A combined call therefore cannot open the exchange: at
    // Opened its message is refused as out of order, and the hello has to be received first.
    const bool sends = inLength > 0;
    if (sends) {
        if (const TavStatus refused = TakeServerMessage(*found, inLength, in, taken)) {
            return refused;
        }
    }
    DeviceMessage reply;
    // The reply is chosen from the state the message leads to, not from the stored one. A session
    // at Greeted that takes a valid message becomes Provisioned in taken, so the reply is the
    // acknowledgement; judged by the stored step it would be out of order.
    if (const TavStatus refused = NextDeviceMessage(session, sends ? taken : *found, reply)) {
        return refused;
    }
    // With a short buffer CopyOut answers the size needed and taken is dropped. The stored session
    // is still at Greeted, so the caller repeats the same call, message included, with a larger
    // buffer.
    const TavStatus status = CopyOut(call, "len", reply.bytes, len, out);
    if (status == kTavOk) {
        if (sends) {
            *found = std::move(taken);
            call.OutputWord("message", "provision");
        }
        // Has to follow the move above, which brings the step Provisioned along and would
        // overwrite this one. After a combined call the stored step is thus Acknowledged, and
        // after a hello it is Greeted.
        found->step = reply.after;
        call.OutputWord("reply", reply.kind);
    }
    return status;
}

// Delivers the sealed token and closes the session. The order matters: the session is removed only
// after the token was copied out, as its secret exists nowhere else in the table.
TavStatus EndSession(ExportCall& call, const SessionOwner& owner, int32_t session, uint16_t* len, uint8_t* token) {
    ProvisioningSession* found = FindSession(call, owner, session);
    if (found == nullptr) {
        return ZorSim::kStatusUnknownSession;
    }
    // Either step will do, because the secret is present from Provisioned on; fetching the
    // acknowledgement is not a condition for getting the token.
    if (found->step != ProvisioningStep::Provisioned && found->step != ProvisioningStep::Acknowledged) {
        return ZorSim::kStatusOutOfOrder;
    }
    SecretBytes deviceKey;
    if (const TavStatus refused = LoadDeviceKey(call.Configured().keyPath, deviceKey)) {
        return refused;
    }
    // The token is sealed before the room is known, so a call with a short buffer seals one,
    // reports its size and discards it; the repeated call seals again from the same stored values.
    const TavStatus status =
        CopyOut(call, "len", SealToken(deviceKey, found->digits, found->counter, found->secret.view()), len, token);
    // From here on found no longer points to a session, and a second end call with this number is
    // answered as an unknown session.
    if (status == kTavOk) {
        call.Device().sessions.erase(session);
    }
    return status;
}

}  // namespace

extern "C" TavStatus TAV_API TAV_StartProvisioning(const char* app, int32_t* session) {
    return RunExport("TAV_StartProvisioning", {ArgText("app", app)}, [&](ExportCall& call) {
        SessionOwner owner;
        // The owner is settled before the arguments are looked at, so a refused application name
        // is reported even when the session pointer is null as well.
        if (const TavStatus refused = OwnerByName(call, app, owner)) {
            return refused;
        }
        return StartSession(call, owner, session);
    });
}

extern "C" TavStatus TAV_API TAV3_StartProvisioning(uint32_t instance, int32_t* session) {
    return RunExport("TAV3_StartProvisioning", {ArgNumber("instance", instance)}, [&](ExportCall& call) {
        SessionOwner owner;
        // The owner resolved from the instance is stored in the session; later calls have to
        // resolve to an equal owner to find it.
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
            // Session, type and message are checked in that order inside Send; no length is handed
            // back, so the journal entry has no capacity among its inputs.
            return Send(call, owner, session, dataType, length, data);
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
                         return Send(call, owner, session, dataType, length, data);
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
            // Length 0 makes this a plain receive: it can deliver the hello or a pending
            // acknowledgement but never takes a message from the server.
            return Exchange(call, owner, session, dataType, 0, nullptr, len, out);
        });
}

extern "C" TavStatus TAV_API TAV3_ReceiveData(uint32_t instance, int32_t session, int32_t dataType, uint16_t* len,
                                              uint8_t* out) {
    // The argument list is built before the body runs, so len shows the capacity the caller passed
    // in and not the size written back later.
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

// Joins a send and a receive into one step that succeeds or fails as a whole, unlike separate
// calls, where the message stays taken even if the later receive finds its buffer short.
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

// Same path as TAV_SendData, but without a type parameter: the provisioning type is filled in, so
// the wrong data type answer cannot occur here.
extern "C" TavStatus TAV_API TAV_ProcessSVPMessage(const char* app, int32_t session, uint32_t length,
                                                   const uint8_t* data) {
    return RunExport("TAV_ProcessSVPMessage",
                     {ArgText("app", app), ArgNumber("session", session), ArgNumber("length", length)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByName(call, app, owner)) {
                             return refused;
                         }
                         return Send(call, owner, session, kProvisioningDataType, length, data);
                     });
}

// The receiving counterpart with the type fixed in the same way; it shares its sessions with
// TAV_ReceiveData, so the two can be mixed within one exchange.
extern "C" TavStatus TAV_API TAV_GetSVPMessage(const char* app, int32_t session, uint16_t* len, uint8_t* out) {
    return RunExport("TAV_GetSVPMessage", {ArgText("app", app), ArgNumber("session", session), ArgCapacity("len", len)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByName(call, app, owner)) {
                             return refused;
                         }
                         return Exchange(call, owner, session, kProvisioningDataType, 0, nullptr, len, out);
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
                         // A caller may first pass capacity 0 to learn the token's size; the
                         // session survives that call and ends with the one that delivers the
                         // token.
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
