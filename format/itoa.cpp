// Integer to text: _itoa, _ltoa, _ultoa.
#include <stdlib.h>
#include "runtime/guard.h"

namespace {

const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Digits of v in radix, lowest first into a local area, then copied.
char *unsigned_to_text(unsigned long v, char *buf, int radix, bool negative) {
    char tmp[34];
    int n = 0;
    if (radix < 2 || radix > 36) radix = 10;  // unsupported radixes: decimal
    do {
        tmp[n++] = kDigits[v % unsigned(radix)];
        v /= unsigned(radix);
    } while (v);
    char *out = buf;
    if (negative) *out++ = '-';
    while (n) *out++ = tmp[--n];
    *out = 0;
    return buf;
}

}  // namespace

extern "C" {

/* _ltoa */
char *_ltoa(long value, char *buf, int radix) {
    CrtGuard guard;
    if (radix == 10 && value < 0) return unsigned_to_text(0ul - static_cast<unsigned long>(value), buf, radix, true);
    return unsigned_to_text(static_cast<unsigned long>(value), buf, radix, false);
}

/* _itoa */
char *_itoa(int value, char *buf, int radix) { return _ltoa(value, buf, radix); }

/* _ultoa */
char *_ultoa(unsigned long value, char *buf, int radix) {
    CrtGuard guard;
    return unsigned_to_text(value, buf, radix, false);
}

}  // extern "C"
