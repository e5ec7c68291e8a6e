#pragma once
// The frame of every agent export of the simulator: read the settings, hold
// the state's lock for the whole call, count the call, answer an injected
// failure instead of doing the work, write the journal line, and turn any
// exception into a status, since none may cross into the caller.

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>

#include "Journal.h"
#include "SettingsReader.h"
#include "SimulatorInterface.h"
#include "SimulatorState.h"

class ExportCall {
public:
    explicit ExportCall(const char* name);
    ExportCall(const ExportCall&) = delete;
    ExportCall& operator=(const ExportCall&) = delete;

    SimulatorState& Device() { return state_; }
    const Settings& Configured() const { return settings_; }

    bool FailureInjected() const { return settings_.failExport == name_; }
    TavStatus InjectedStatus() const { return settings_.failStatus; }

    // kTavOk when the device can take the call, else the status refusing it.
    TavStatus RequireInitialised() const;
    TavStatus RequireThirdGeneration() const;

    // Adds " key=value" to the outputs of the journal line.
    void Output(const char* key, int64_t value);
    // Adds " key=token", the token as it is (digits, no blanks).
    void Output(const char* key, const std::string& token);

    void Finish(std::initializer_list<JournalArg> inputs, TavStatus status) const;

private:
    const char* name_;
    Settings settings_;
    SimulatorState& state_;
    std::lock_guard<std::mutex> guard_;
    std::string outputs_;
};

template <typename Work>
TavStatus RunExport(const char* name, std::initializer_list<JournalArg> inputs, Work&& work) noexcept {
    try {
        ExportCall call(name);
        TavStatus status = ZorSim::kStatusInternalFault;
        if (call.FailureInjected()) {
            status = call.InjectedStatus();
        } else {
            try {
                status = work(call);
            } catch (...) {
                status = ZorSim::kStatusInternalFault;
            }
        }
        call.Finish(inputs, status);
        return status;
    } catch (...) {
        return ZorSim::kStatusInternalFault;
    }
}
