// format.h - the formatting subsystem's internal interfaces: the decimal
// digit generator and parser shared by the conversions and the engines.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <ctype.h>

// ---- digit generator (digits.cpp) ------------------------------------------
// Most digits the generator writes (53-bit and 64-bit sources).
constexpr int kDigitsMax = 342;
constexpr int kDigitsMaxLong = 4969;

// Decimal digits of x (finite, x >= 0): count significant digits, or in
// fixed mode count digits after the decimal point, into buf (at least
// count + 2 bytes), zero-terminated; the count is capped at max_digits.  *pos is the
// decimal-point position: the value is 0.d1d2... * 10^*pos.  Digits beyond
// those that identify a value of the source precision (53 bits, 64 with
// long_source) are zeros; the last digit is rounded half up.  Returns the
// number of digits.
int _fmt_digits(long double x, int count, int *pos, bool fixed, char *buf, bool long_source,
                int max_digits);

// The exponent part of an "e" form at out, unterminated: the letter, the
// sign and at least two digits of e; the characters written (at most 12).
// (floatfmt.cpp)
int _fmt_exponent(char *out, char letter, int e);

// ---- decimal parser (strtod.cpp) ---------------------------------------------
// strtod's core: ieee accepts "INF", "INFINITY" and "NAN".  *range is set to
// 1 on overflow, -1 on underflow, else 0.
double _fmt_parse_double(const char *s, char **end, bool ieee, int *range);
long double _fmt_parse_long_double(const char *s, char **end, int *range);

// ---- integer parser (strtol.cpp) -----------------------------------------------
// The value of c as a digit (letters through the locale's lower-case
// table), or 36 when it is none.
inline unsigned _fmt_digit_value(unsigned char c) {
    if (_ctype[c] & _CT_DIGIT) return unsigned(c - '0');
    unsigned lower = unsigned(tolower(c));
    if (lower >= 'a' && lower <= 'z') return lower - 'a' + 10;
    return 36;
}

// strtol/strtoul's core: the magnitude, *negative for a "-", *overflow when
// it passed 0xFFFFFFFF; errno 1 and 0 for an invalid radix (*bad_radix).
uint32_t _fmt_parse_integer(const char *s, char **end, int radix, bool *negative, bool *overflow,
                            bool *bad_radix);

// ---- conversion parsing (fmt_parse.cpp, goscan.cpp) ---------------------------------
// The size letters of a conversion at p, moved past them, into size (' '
// when none was given): with c99, "hh" as 'H', "ll" and "j" as 'q', and
// "z" and "t" passed over (size_t and ptrdiff_t are 32 bits here); then
// "h", "l" or "L".
inline void _fmt_read_size(const char *&p, bool c99, char &size) {
    if (c99) {
        if (p[0] == 'h' && p[1] == 'h') size = 'H', p += 2;
        else if (p[0] == 'l' && p[1] == 'l') size = 'q', p += 2;
        else if (*p == 'j') size = 'q', ++p;
        else if (*p == 'z' || *p == 't') ++p;
    }
    if (size == ' ' && (*p == 'h' || *p == 'l' || *p == 'L')) size = *p++;
}

// ---- the locale's decimal point ---------------------------------------------------
char _fmt_decimal_point();

// The compiler takes the pointer arguments of the standard functions it
// knows (printf, sscanf, ...) to be non-null; the library's own checks of
// them go through this so that they are not dropped.
template <class T>
inline T *_fmt_opaque(T *p) {
    __asm__("" : "+r"(p));
    return p;
}
