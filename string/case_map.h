// case_map.h - the case mapping that the case-insensitive string functions
// and strupr/strlwr use: the current locale's upper- and lower-case
// tables of _ctype, entries as 16-bit values.
#pragma once
#include <ctype.h>

namespace zs {

inline int lower_of(unsigned char c) { return _ctype[c + _CT_LOWER_MAP]; }
inline int upper_of(unsigned char c) { return _ctype[c + _CT_UPPER_MAP]; }

}  // namespace zs
