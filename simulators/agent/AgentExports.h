#pragma once
// The simulator's definitions of the agent exports, declared from the shared
// interface so that each definition is checked against its signature. The
// .def files under exports/ choose which of them a library exports.

#include "agent/AgentLibrary.h"

#define ZORSIM_DECLARE_EXPORT(name, parameters) extern "C" TavStatus TAV_API name parameters;
TAV_AGENT_EXPORTS(ZORSIM_DECLARE_EXPORT)
#undef ZORSIM_DECLARE_EXPORT
