#pragma once
// The library's entry points as the simulator defines them.
#include "display/DisplayLibrary.h"

#define ZORSIM_DECLARE_ENTRY_POINT(name, parameters) extern "C" MekStatus MEK_API name parameters;
MEK_DISPLAY_ENTRY_POINTS(ZORSIM_DECLARE_ENTRY_POINT)
#undef ZORSIM_DECLARE_ENTRY_POINT
