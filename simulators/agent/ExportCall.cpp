/*
 * Carries one call from taking the state's lock to its journal line, gathering the outputs as text
 * on the way.
 */
#include "ExportCall.h"

#include <utility>

ExportCall::ExportCall(const char* name, std::shared_ptr<const Settings> settings)
    : name_(name), settings_(std::move(settings)), state_(State()), guard_(state_.lock) {
    // The guard is initialised before this body runs, so the count changes under the lock.
    ++state_.callCounts[name_];
}

TavStatus ExportCall::RequireInitialised() const { return state_.initialised ? kTavOk : ZorSim::kStatusNotInitialised; }

TavStatus ExportCall::RequireThirdGeneration() const {
    // Only the low byte counts: 0x0103 passes as 3, while 0x0200 is refused as 0.
    return (settings_->generation & 0xFF) >= 3 ? kTavOk : ZorSim::kStatusNotSupported;
}

void ExportCall::Output(const char* key, int64_t value) {
    outputs_ += ' ';
    outputs_ += key;
    outputs_ += '=';
    outputs_ += std::to_string(value);
}

void ExportCall::OutputWord(const char* key, const char* word) {
    outputs_ += ' ';
    outputs_ += key;
    outputs_ += '=';
    outputs_ += word;
}

void ExportCall::Finish(std::initializer_list<JournalArg> inputs, TavStatus status) const {
    if (settings_->journal.empty()) {
        return;
    }
    AppendJournalLine(settings_->journal, name_ + FormatArgs(inputs) + " -> " + std::to_string(status) + outputs_);
}
