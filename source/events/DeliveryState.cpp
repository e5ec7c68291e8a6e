/*
 * Counts the delivery scopes open on each thread, so a nested scope's end leaves the thread busy.
 */
#include "events/DeliveryState.h"

namespace OrvexWebAPI {

namespace DeliveryBusy {

namespace {

thread_local long deliveries_here = 0;

}  // namespace

Scope::Scope() { ++deliveries_here; }

Scope::~Scope() { --deliveries_here; }

bool OnThisThread() { return deliveries_here > 0; }

}  // namespace DeliveryBusy

}  // namespace OrvexWebAPI
