#pragma once
// Length negotiation of the agent's output buffers.

#include <cstdint>
#include <vector>

#include "ExportCall.h"

// Hands bytes over through (len, out): kTavBufferTooSmall with *len = the
// size needed when the capacity in *len is short, else the bytes copied and
// *len = their count. The journal gets the length handed back as `key`.
TavStatus CopyOut(ExportCall& call, const char* key, const std::vector<uint8_t>& bytes, uint16_t* len, uint8_t* out);

// Whether `len` and `out` can take `size` bytes; kTavOk or the status.
TavStatus CheckRoom(const uint16_t* len, const uint8_t* out, size_t size);
