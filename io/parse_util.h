// parse_util.h - character tests shared by the mode and name parsers.
#pragma once
#include <ctype.h>
#include "io/io.h"

inline bool _io_is_space(char c) { return (_ctype[uint8_t(c)] & _CT_SPACE) != 0; }
inline char _io_lower(char c) { return char(_ctype[_CT_LOWER_MAP + uint8_t(c)]); }
inline const char *_io_skip_space(const char *p) {
    while (*p && _io_is_space(*p)) ++p;
    return p;
}
// A decimal number of at least one digit (saturating); false without digits.
inline bool _io_decimal(const char *&p, uint32_t &value) {
    if (*p < '0' || *p > '9') return false;
    uint32_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) v = v > 429496728u ? 0xFFFFFFFFu : v * 10 + uint32_t(*p - '0');
    value = v;
    return true;
}
// Whether the word of length n at p equals lower-case keyword k.
inline bool _io_word_is(const char *p, size_t n, const char *k) {
    size_t i = 0;
    for (; i < n && k[i]; ++i)
        if (_io_lower(p[i]) != k[i]) return false;
    return i == n && k[i] == 0;
}
