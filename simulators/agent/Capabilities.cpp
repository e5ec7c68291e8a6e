// The capability records of the device, as tag-length-value entries. Type 0
// asks for the device record, type 1 for the OTP record; the application
// name is not needed and may be null. Both answer also before TAV_Init.

#include <string>
#include <vector>

#include "AgentExports.h"
#include "ExportCall.h"
#include "OutputBuffer.h"

namespace {

constexpr int32_t kDeviceCapabilities = 0;
constexpr int32_t kOtpCapabilities = 1;

void AddEntry(std::vector<uint8_t>& record, uint8_t tag, std::initializer_list<uint8_t> value) {
    record.push_back(tag);
    record.push_back(static_cast<uint8_t>(value.size()));
    record.insert(record.end(), value);
}

void AddEntry(std::vector<uint8_t>& record, uint8_t tag, const std::string& value) {
    record.push_back(tag);
    record.push_back(static_cast<uint8_t>(value.size()));
    record.insert(record.end(), value.begin(), value.end());
}

std::vector<uint8_t> DeviceRecord(uint32_t generation) {
    std::vector<uint8_t> record;
    AddEntry(record, 0x01, {static_cast<uint8_t>(generation)});
    AddEntry(record, 0x02, {0x05, 0x02, 0x07});           // firmware 5.2.7
    AddEntry(record, 0x03, std::string("ZSIM-AG-0042"));  // serial number
    AddEntry(record, 0x04, {0x04, 0x00});                 // largest token: 1024 bytes
    AddEntry(record, 0x05, {0x01});                       // secure display present
    AddEntry(record, 0x06, {0x08});                       // instances at once
    return record;
}

std::vector<uint8_t> OtpRecord() {
    std::vector<uint8_t> record;
    AddEntry(record, 0x10, {0x03});              // algorithms: HOTP | TOTP
    AddEntry(record, 0x11, {0x06, 0x08});        // digits: 6 to 8
    AddEntry(record, 0x12, {0x01});              // hash: SHA-1
    AddEntry(record, 0x13, {0x00, 0x10});        // tokens held: 16
    AddEntry(record, 0x14, std::string("SVP"));  // provisioning protocol
    return record;
}

TavStatus AnswerCapabilities(ExportCall& call, int32_t type, uint16_t* len, uint8_t* out) {
    switch (type) {
        case kDeviceCapabilities: return CopyOut(call, "len", DeviceRecord(call.Configured().generation), len, out);
        case kOtpCapabilities: return CopyOut(call, "len", OtpRecord(), len, out);
        default: return ZorSim::kStatusInvalidArgument;
    }
}

}  // namespace

extern "C" TavStatus TAV_API TAV_GetCapabilities(const char* app, int32_t type, uint16_t* len, uint8_t* out) {
    return RunExport("TAV_GetCapabilities", {ArgText("app", app), ArgNumber("type", type), ArgCapacity("len", len)},
                     [&](ExportCall& call) { return AnswerCapabilities(call, type, len, out); });
}

extern "C" TavStatus TAV_API TAV_GetOTPCapabilities(const char* app, int32_t type, uint16_t* len, uint8_t* out) {
    return RunExport("TAV_GetOTPCapabilities", {ArgText("app", app), ArgNumber("type", type), ArgCapacity("len", len)},
                     [&](ExportCall& call) { return AnswerCapabilities(call, type, len, out); });
}
