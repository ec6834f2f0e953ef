// Text to integers: strtol, strtoul, atoi, atol.
#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include "format/format.h"
#include "runtime/crt.h"
#include "runtime/guard.h"

namespace {

// Turns text into 32-bit integers. _fmt_parse_integer skips white space, takes sign and prefix and
// hands back an unsigned magnitude with flags. strtol and strtoul reach it through parse_checked,
// which turns a bad radix into errno, then apply the sign and the range of their own type. atol
// runs a separate decimal loop that sets neither errno nor an overflow flag, and atoi goes through
// atol.
inline const unsigned char *skip_space(const unsigned char *p) {
    while (_ctype[*p] & _CT_SPACE) ++p;
    return p;
}

// strtol and strtoul: _fmt_parse_integer, false with errno 1 for a bad radix.
bool parse_checked(const char *s, char **end, int radix, uint32_t *v, bool *negative, bool *overflow) {
    bool bad_radix;
    *v = _fmt_parse_integer(s, end, radix, negative, overflow, &bad_radix);
    if (bad_radix) {
        _crt_set_errno(EDOM);
        return false;
    }
    return true;
}

}  // namespace

uint32_t _fmt_parse_integer(const char *s, char **end, int radix, bool *negative, bool *overflow,
                            bool *bad_radix) {
    const unsigned char *start = reinterpret_cast<const unsigned char *>(s);
    const unsigned char *p = skip_space(start);
    *negative = *p == '-';
    *overflow = false;
    *bad_radix = false;
    if (*p == '+' || *p == '-') ++p;
    // Set before anything can fail: with a bad radix or no digits, end stays at the very start of
    // the text, ahead of the skipped spaces.
    if (end) *end = const_cast<char *>(s);
    if (radix < 0 || radix == 1 || radix > 36) {
        *bad_radix = true;
        return 0;
    }
    // The prefix needs a hex digit behind it: "0xg" with radix 0 is read as octal 0, and end
    // points at the x.
    bool hex_prefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && _fmt_digit_value(p[2]) < 16;
    if (radix == 0) radix = hex_prefix ? 16 : p[0] == '0' ? 8 : 10;
    if (radix == 16 && hex_prefix) p += 2;
    uint32_t value = 0;
    const unsigned char *digits = p;
    if (radix == 10) {  // the common case without the letters
        for (unsigned d; (d = unsigned(*p) - '0') < 10; ++p) {
            // 4294967295 is 429496729 * 10 + 5, so at 429496729 a further digit may be 5 at most.
            // After an overflow the loop goes on, to bring end past the remaining digits; the
            // value then means nothing.
            if (value >= 429496729u && (value > 429496729u || d > 5)) {
                *overflow = true;
                value = 0;
            }
            value = value * 10 + d;
        }
        if (end && p != digits) *end = const_cast<char *>(reinterpret_cast<const char *>(p));
        return value;
    }
    // The same test for other radixes: 16 gives limit 0x0FFFFFFF and last 15.
    uint32_t limit = 0xFFFFFFFFu / unsigned(radix), last = 0xFFFFFFFFu % unsigned(radix);
    for (unsigned d; (d = _fmt_digit_value(*p)) < unsigned(radix); ++p) {
        if (value > limit || (value == limit && d > last)) {
            *overflow = true;
            value = 0;
        }
        value = value * unsigned(radix) + d;
    }
    if (end && p != digits) *end = const_cast<char *>(reinterpret_cast<const char *>(p));
    return value;
}

extern "C" {

/* strtol */
long strtol(const char *s, char **end, int radix) {
    CrtGuard guard;
    uint32_t v;
    bool negative, overflow;
    if (!parse_checked(s, end, radix, &v, &negative, &overflow)) return 0;
    if (negative) {
        // The negative side reaches one further: 2147483648 is accepted here and becomes
        // -2147483648.
        if (!overflow && v <= 0x80000000u) return long(0u - v);
        _crt_set_errno(ERANGE);
        return -2147483647l - 1;
    }
    if (overflow || v > 0x7FFFFFFFu) {
        _crt_set_errno(ERANGE);
        return 2147483647l;
    }
    return long(v);
}

/* strtoul */
unsigned long strtoul(const char *s, char **end, int radix) {
    CrtGuard guard;
    uint32_t v;
    bool negative, overflow;
    if (!parse_checked(s, end, radix, &v, &negative, &overflow)) return 0;
    if (overflow) {
        _crt_set_errno(ERANGE);
        return 0xFFFFFFFFul;
    }
    // A minus sign negates modulo 2^32, so "-1" gives 4294967295 without ERANGE.
    return negative ? 0u - v : v;
}

/* atol */
long atol(const char *s) {
    CrtGuard guard;
    const unsigned char *p = skip_space(reinterpret_cast<const unsigned char *>(s));
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    uint32_t v = 0;
    for (; _ctype[*p] & _CT_DIGIT; ++p) v = v * 10 + unsigned(*p - '0');
    return long(negative ? 0u - v : v);
}

/* atoi */
int atoi(const char *s) { return int(atol(s)); }

}  // extern "C"
