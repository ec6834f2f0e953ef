// parser.h - the state of one strptime parse, shared by the parser's
// source files (the conversions, the era forms, names and alternative
// digits).
#pragma once

#include <ctype.h>
#include <stdint.h>
#include <time.h>
#include "locale/objects.h"
#include "time/era.h"

namespace crt_time {

// One bit per conversion that expands a locale format, set while it does.
enum : uint32_t {
    REC_X = 1u << 0, REC_x = 1u << 1, REC_c = 1u << 2, REC_EX = 1u << 3,
    REC_Ex = 1u << 4, REC_Ec = 1u << 5, REC_r = 1u << 6, REC_EY = 1u << 7
};

// Printable ASCII is never white space; anything else asks the locale.
inline bool space(const char *p) {
    uint8_t c = uint8_t(*p);
    if (c > ' ' && c < 0x7F) return false;
    return isspace(c) != 0;
}
inline const char *skip_space(const char *p) {
    while (*p && space(p)) ++p;
    return p;
}
inline bool empty(const char *s) { return !s || !*s; }

struct __attribute__((visibility("hidden"))) Parser {
    const TimeCategory *ti;
    const TodCategory *tod;
    struct tm *tm;
    bool year_seen, month_seen, day_seen;
    bool am_pending, pm_pending, hour_seen;
    uint32_t recursion;
    bool era_known, era_year_pending;
    EraEntry era;
    int32_t era_n;
    int32_t century;     // the %C number, or -1

    const char *run(const char *p, const char *f, const char *fend);
    const char *conversion(const char *p, const char *&f, const char *fend);
    const char *era_form(const char *p, char c);   // after "%E"
    const char *expand(const char *p, uint32_t bit, const char *f);
    __attribute__((always_inline)) const char *apply(const char *p, char c, int32_t v);
    __attribute__((always_inline)) const char *number(const char *p, char c);
    const char *apply_value(const char *p, char c, int32_t v);   // apply, out of line
    void date_seen() {
        if (year_seen && month_seen && day_seen) day_of_year();
    }
    void day_of_year();
    bool era_year(int32_t n);
    // The hour of "%H" or "%I" (checked, 12 a.m. already 0) with a pending
    // p.m. applied; a.m. and p.m. are no longer pending.
    void take_hour(int32_t v) {
        if (pm_pending && v <= 11) v += 12;
        if (!am_pending && !pm_pending) hour_seen = true;
        am_pending = pm_pending = false;
        tm->tm_hour = v;
    }
};

// Input at p that starts with the name, case ignored (multibyte
// characters compared as wide characters); the input after it, or null.
const char *match_name(const char *p, const char *name);

// The longest alternative digit string of the locale at p after leading
// alternative zeros, its index in v; false without a match.
bool read_alt(const TimeCategory *ti, const char *&p, int32_t &v);

inline bool dec(char c) { return uint8_t(c - '0') <= 9; }

// All consecutive digits after white space; false without any.
__attribute__((always_inline)) inline bool read_number(const char *&p, int32_t &v) {
    if (!dec(*p)) p = skip_space(p);
    if (!dec(*p)) return false;
    int32_t n = 0;
    while (dec(*p)) {
        if (n < 100000000) n = n * 10 + (*p - '0');
        ++p;
    }
    v = n;
    return true;
}

}  // namespace crt_time
