#pragma once
// The display library's entry points as the adapter holds them: one slot per
// entry point, all bound or all null.
#include "display/DisplayLibrary.h"

namespace OrvexWebAPI {

struct DisplayEntryPoints {
#define MEK_ENTRY_POINT_SLOT(name, parameters) name##Fn name = nullptr;
    MEK_DISPLAY_ENTRY_POINTS(MEK_ENTRY_POINT_SLOT)
#undef MEK_ENTRY_POINT_SLOT
};

}  // namespace OrvexWebAPI
