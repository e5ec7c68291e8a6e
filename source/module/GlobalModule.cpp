/*
 * Holds the module object as a namespace-scope static and hands out references to it.
 */
#include "module/GlobalModule.h"

namespace OrvexWebAPI {

namespace {
CzorActiveXModule g_module;
}

CzorActiveXModule& TheModule() { return g_module; }

}  // namespace OrvexWebAPI
