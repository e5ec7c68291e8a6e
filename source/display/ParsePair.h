#pragma once
// Positions and sizes cross the scripting interface as "{x,y}" and
// "{width,height}". Pure text.
#include <cstdint>

namespace OrvexWebAPI {

struct Pair16 {
    uint16_t first = 0;
    uint16_t second = 0;
};

// False for a missing text, one lacking "{", "," or "}", one with no "}"
// after its first ",", or one with more than three of those characters in
// all. Otherwise each value is the decimal number after the first "{" and
// the first "," (blanks skipped, an optional sign, up to the first
// non-digit; none gives 0), kept to its low 16 bits, so "-1" is 65535.
bool ParsePair(const char* text, Pair16& pair);

}  // namespace OrvexWebAPI
