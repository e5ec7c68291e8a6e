/*
 * Works out which application a call speaks for, from a name or an instance number, and fills the
 * owner only after the checks have passed.
 */
#include "SessionOwners.h"

bool IsNamed(const char* app) { return app != nullptr && *app != '\0'; }

TavStatus OwnerByName(ExportCall& call, const char* app, SessionOwner& owner) {
    if (const TavStatus refused = call.RequireInitialised()) {
        return refused;
    }
    if (!IsNamed(app)) {
        return ZorSim::kStatusInvalidArgument;
    }
    owner.app = app;
    owner.instance = 0;
    return kTavOk;
}

TavStatus OwnerByInstance(ExportCall& call, uint32_t instance, SessionOwner& owner) {
    if (const TavStatus refused = call.RequireInitialised()) {
        return refused;
    }
    // The order decides the answer: a call failing both requirements gets the status of the first.
    if (const TavStatus refused = call.RequireThirdGeneration()) {
        return refused;
    }
    const auto found = call.Device().instances.find(instance);
    if (found == call.Device().instances.end()) {
        return ZorSim::kStatusUnknownInstance;
    }
    owner.app = found->second.app;
    owner.instance = instance;
    return kTavOk;
}
