/*
 * Decides whether an engine report is published at once, held, or replaced by an earlier one.
 * Raised puts a report in the list of the innermost open call; CallEnded takes that list,
 * publishes the dropped reports and remembers the cause of a failure under the current depth.
 * Publish marks the run as failed and writes the line. CallStarted pairs with CallEnded, and
 * Entered with Left.
 */
#include "ScriptErrors.h"

#include <new>
#include <utility>

#include "ConsoleText.h"

void ScriptErrors::Left() noexcept {
    ForgetFailuresFrom(depth_);
    --depth_;
}

void ScriptErrors::Raised(ScriptErrorReport report) noexcept {
    // host.exit unwinds the script through an exception; that is no error.
    if (status_.ExitRequested()) return;
    if (!failures_.empty()) {
        FailedCall& last = failures_.back();
        // If a toString throws inside a call made at depth 1 and the call fails with the same code
        // that an undescribed report at depth 1 then brings, the toString error takes that
        // report's place.
        if (last.depth == depth_ && last.code == report.code && !report.described) {
            if (last.cause) report = std::move(*last.cause);
            failures_.pop_back();
        }
    }
    if (heldPerCall_.empty()) return Publish(report);
    try {
        heldPerCall_.back().push_back(std::move(report));
    } catch (const std::bad_alloc&) {
        Publish(report);
    }
}

void ScriptErrors::CallStarted() { heldPerCall_.emplace_back(); }

void ScriptErrors::CallEnded(HRESULT result) noexcept {
    if (heldPerCall_.empty()) return;
    std::vector<ScriptErrorReport> held = std::move(heldPerCall_.back());
    heldPerCall_.pop_back();
    if (SUCCEEDED(result)) {
        for (const ScriptErrorReport& report : held) Publish(report);
        return;
    }
    // The last one made the call fail; those before it were dropped.
    FailedCall failed{depth_, result, std::nullopt};
    if (!held.empty()) {
        failed.cause = std::move(held.back());
        held.pop_back();
    }
    for (const ScriptErrorReport& report : held) Publish(report);
    // A newer failure replaces the older one of the same frame, so depths in failures_ stay
    // ascending and ForgetFailuresFrom can work from the back.
    ForgetFailuresFrom(depth_);
    try {
        failures_.push_back(std::move(failed));
    } catch (const std::bad_alloc&) {
        if (failed.cause) Publish(*failed.cause);
    }
}

void ScriptErrors::Publish(const ScriptErrorReport& report) noexcept {
    if (status_.ExitRequested()) return;
    status_.ScriptErrorReported();
    if (report.line.empty()) return;
    try {
        WriteErrLine(report.line);
    } catch (const std::bad_alloc&) {
        // Counted all the same: the run still fails.
    }
}

void ScriptErrors::ForgetFailuresFrom(int depth) noexcept {
    while (!failures_.empty() && failures_.back().depth >= depth) failures_.pop_back();
}
