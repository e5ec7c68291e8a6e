#pragma once
// The frame of every agent export of the simulator: take the settings, run
// the thread's messages when asked to (before taking the lock), hold the
// state's lock for the rest of the call, count the call, answer an injected
// failure instead of doing the work, write the journal line, and turn any
// exception into a status, since none may cross into the caller.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "Journal.h"
#include "MessagePump.h"
#include "SettingsCache.h"
#include "SimulatorInterface.h"
#include "SimulatorState.h"

class ExportCall {
public:
    ExportCall(const char* name, std::shared_ptr<const Settings> settings);
    ExportCall(const ExportCall&) = delete;
    ExportCall& operator=(const ExportCall&) = delete;

    SimulatorState& Device() { return state_; }
    const Settings& Configured() const { return *settings_; }

    bool FailureInjected() const { return settings_->failExport == name_; }
    TavStatus InjectedStatus() const { return settings_->failStatus; }

    // kTavOk when the device can take the call, else the status refusing it.
    TavStatus RequireInitialised() const;
    TavStatus RequireThirdGeneration() const;

    // Adds " key=value" to the outputs of the journal line.
    void Output(const char* key, int64_t value);
    void OutputWord(const char* key, const char* word);

    void Finish(std::initializer_list<JournalArg> inputs, TavStatus status) const;

private:
    const char* name_;
    std::shared_ptr<const Settings> settings_;
    SimulatorState& state_;
    std::lock_guard<std::mutex> guard_;
    std::string outputs_;
};

template <typename Work>
TavStatus RunExport(const char* name, std::initializer_list<JournalArg> inputs, Work&& work) noexcept {
    try {
        std::shared_ptr<const Settings> settings = CurrentSettings();
        if (settings->pumpMessagesIn == name) {
            PumpThreadMessages();
        }
        ExportCall call(name, std::move(settings));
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
