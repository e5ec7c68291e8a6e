#include "agent/AppInstanceTable.h"

#include <iterator>

#include "agent/AgentEpoch.h"

namespace OrvexWebAPI {

namespace {
bool OfThisLife(const AppInstance& row) { return row.epoch == CurrentAgentEpoch(); }
}  // namespace

void AppInstanceTable::DropEarlierLives() {
    for (auto row = rows_.begin(); row != rows_.end();) {
        row = OfThisLife(row->second) ? std::next(row) : rows_.erase(row);
    }
}

std::optional<AppInstance> AppInstanceTable::Find(const std::string& appName) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto row = rows_.find(appName);
    if (row == rows_.end() || !OfThisLife(row->second)) return std::nullopt;
    return row->second;
}

bool AppInstanceTable::HoldsInstance(uint32_t instanceId) const {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& row : rows_) {
        if (OfThisLife(row.second) && row.second.instanceId == instanceId) return true;
    }
    return false;
}

void AppInstanceTable::Add(const std::string& appName, AppInstance instance) {
    std::lock_guard<std::mutex> hold(lock_);
    DropEarlierLives();
    if (OfThisLife(instance)) rows_[appName] = instance;
}

void AppInstanceTable::RemoveInstance(uint32_t instanceId) {
    std::lock_guard<std::mutex> hold(lock_);
    DropEarlierLives();
    for (auto row = rows_.begin(); row != rows_.end(); ++row) {
        if (row->second.instanceId == instanceId) {
            rows_.erase(row);
            return;
        }
    }
}

std::vector<uint32_t> AppInstanceTable::TakeStartedOnDemand() {
    std::lock_guard<std::mutex> hold(lock_);
    DropEarlierLives();
    std::vector<uint32_t> taken;
    for (auto row = rows_.begin(); row != rows_.end();) {
        if (row->second.registered) {
            ++row;
            continue;
        }
        taken.push_back(row->second.instanceId);
        row = rows_.erase(row);
    }
    return taken;
}

void AppInstanceTable::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    rows_.clear();
}

bool AppInstanceTable::Empty() const {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& row : rows_) {
        if (OfThisLife(row.second)) return false;
    }
    return true;
}

}  // namespace OrvexWebAPI
