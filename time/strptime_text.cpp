// Names and alternative digits in strptime input.
#include <string.h>
#include "time/parser.h"

namespace crt_time {

namespace {

// Characters of a multibyte string: one wide character at *s.
wchar_t next_wide(const char *&s) {
    uint8_t b = uint8_t(*s);
    if (b < 0x80) {
        ++s;
        return wchar_t(tolower(b));
    }
    CharmapCategory *cm = CurrentCharmap;
    wchar_t wc = 0;
    int n = cm->mbtowc(cm, &wc, s, size_t(cm->mb_cur_max));
    if (n <= 0) {
        ++s;
        return wchar_t(b);
    }
    s += n;
    return wchar_t(CurrentCtype->towlower(CurrentCtype, wc));
}

}  // namespace

const char *match_name(const char *p, const char *name) {
    if (empty(name)) return nullptr;
    while (*name) {
        if (!*p) return nullptr;
        if (next_wide(p) != next_wide(name)) return nullptr;
    }
    return p;
}

// All consecutive digits after white space; false without any.
bool read_alt(const TimeCategory *ti, const char *&p, int32_t &v) {
    if (!ti->alt_digits || ti->alt_digit_count <= 0) return false;
    const char *q = skip_space(p);
    const char *zero = ti->alt_digits[0];
    const char *last_zero = nullptr;
    size_t zlen = empty(zero) ? 0 : strlen(zero);
    while (zlen && strncmp(q, zero, zlen) == 0) {
        last_zero = q;
        q += zlen;
    }
    size_t best = 0;
    int32_t index = -1;
    for (int32_t i = 0; i < ti->alt_digit_count; ++i) {
        const char *d = ti->alt_digits[i];
        size_t n = empty(d) ? 0 : strlen(d);
        if (n > best && strncmp(q, d, n) == 0) {
            best = n;
            index = i;
        }
    }
    if (index < 0) {
        if (!last_zero) return false;
        p = last_zero + zlen;   // the zeros were the number 0
        v = 0;
        return true;
    }
    p = q + best;
    v = index;
    return true;
}

}  // namespace crt_time
