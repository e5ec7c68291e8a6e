#include "display/ParsePair.h"

#include <cstring>

namespace OrvexWebAPI {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Kept modulo 2^16 as it is read, so any number of digits stays defined and
// gives the low 16 bits of its exact value.
uint16_t ReadNumber(const char* text) {
    while (IsBlank(*text)) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = static_cast<uint16_t>(value * 10u + (*text - '0'));
    return negative ? static_cast<uint16_t>(0u - value) : value;
}

}  // namespace

bool ParsePair(const char* text, Pair16& pair) {
    if (text == nullptr) return false;
    const char* open = std::strchr(text, '{');
    const char* comma = std::strchr(text, ',');
    if (open == nullptr || comma == nullptr || std::strchr(comma, '}') == nullptr) return false;
    int marks = 0;
    for (const char* c = text; *c; ++c) marks += (*c == '{' || *c == ',' || *c == '}') ? 1 : 0;
    if (marks > 3) return false;
    pair.first = ReadNumber(open + 1);
    pair.second = ReadNumber(comma + 1);
    return true;
}

}  // namespace OrvexWebAPI
