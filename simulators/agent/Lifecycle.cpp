// Starting and stopping the device, its version and firmware update.
// TAV_Init on an initialised device answers kTavOk and keeps its state: the
// device is either initialised or not, however often it was asked.

#include "AgentExports.h"
#include "ExportCall.h"

namespace {

// Firmware 5.2, build 7; the low byte is the generation.
constexpr uint32_t kFirmwareVersion = 0x05020700;

}  // namespace

extern "C" TavStatus TAV_API TAV_Init() {
    return RunExport("TAV_Init", {}, [](ExportCall& call) {
        call.Device().initialised = true;
        return kTavOk;
    });
}

extern "C" TavStatus TAV_API TAV_DeInit() {
    return RunExport("TAV_DeInit", {}, [](ExportCall& call) {
        if (const TavStatus refused = call.RequireInitialised()) {
            return refused;
        }
        EndDeviceSession(call.Device());
        return kTavOk;
    });
}

extern "C" TavStatus TAV_API TAV_GetVersion(uint32_t* version) {
    return RunExport("TAV_GetVersion", {ArgPresence("version", version != nullptr)}, [&](ExportCall& call) {
        if (version == nullptr) {
            return ZorSim::kStatusInvalidArgument;
        }
        *version = kFirmwareVersion | (call.Configured().generation & 0xFF);
        call.Output("version", *version);
        return kTavOk;
    });
}

extern "C" TavStatus TAV_API TAV_DoFWUpdate() {
    return RunExport("TAV_DoFWUpdate", {}, [](ExportCall& call) { return call.RequireInitialised(); });
}
