// case_map.h - the case mapping that the case-insensitive string functions
// and strupr/strlwr use: the current locale's upper- and lower-case
// tables, entries as 16-bit values.
#pragma once
#include <stdint.h>

namespace zs {

inline int lower_of(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
inline int upper_of(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

}  // namespace zs
