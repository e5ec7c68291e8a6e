#pragma once
// One slot per agent export, bound by name when the library loads; a slot
// stays null when the library is absent or lacks that export.

#include "agent/AgentLibrary.h"

namespace OrvexWebAPI {

struct AgentExportSlots {
#define ZOR_AGENT_EXPORT_SLOT(name, parameters) name##Fn name = nullptr;
    TAV_AGENT_EXPORTS(ZOR_AGENT_EXPORT_SLOT)
#undef ZOR_AGENT_EXPORT_SLOT
};

}  // namespace OrvexWebAPI
