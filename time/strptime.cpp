// Time parsing: strptime and the C locale's built-in parser.
#include <ctype.h>
#include <string.h>
#include "runtime/guard.h"
#include "time/era.h"
#include "time/timecore.h"

namespace {

using crt_time::EraEntry;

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

struct Parser {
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
    __attribute__((noinline)) const char *era_form(const char *p, char c);
    const char *expand(const char *p, uint32_t bit, const char *f);
    __attribute__((always_inline)) const char *apply(const char *p, char c, int32_t v);
    __attribute__((always_inline)) const char *number(const char *p, char c);
    void date_seen() {
        if (year_seen && month_seen && day_seen) day_of_year();
    }
    void day_of_year();
    bool era_year(int32_t n);
};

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

// Input at p that starts with the name, case ignored; the input after it,
// or null.
const char *match_name(const char *p, const char *name) {
    if (empty(name)) return nullptr;
    while (*name) {
        if (!*p) return nullptr;
        if (next_wide(p) != next_wide(name)) return nullptr;
    }
    return p;
}

// All consecutive digits after white space; false without any.
inline bool dec(char c) { return uint8_t(c - '0') <= 9; }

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

// The longest alternative digit string at p after leading alternative
// zeros; false without a match.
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

bool leap_year(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

void Parser::day_of_year() {
    int m = tm->tm_mon;
    if (m >= 0 && m <= 11)
        tm->tm_yday = tm->tm_mday - 1 + crt_time::kCumDays[m] + (m >= 2 && leap_year(tm->tm_year + 1900));
    year_seen = month_seen = day_seen = false;
}

// The year of era year n in the remembered era.
bool Parser::era_year(int32_t n) {
    int32_t year;
    if (era.direction == '+') {
        year = era.start.year + n - era.offset;
        if (!era.open_end && year > era.end.year) return false;
    } else {
        year = era.end.year - n;
        int32_t lo = era.start.year, hi = era.end.year;
        if (lo > hi) { lo = hi; hi = era.start.year; }
        if (!era.open_end && (year < lo || year > hi)) return false;
    }
    tm->tm_year = year - 1900;
    year_seen = true;
    date_seen();
    return true;
}

// A conversion met again inside its own expansion consumes nothing; its bit
// stays set until the outer expansion ends, so no format recurses twice.
const char *Parser::expand(const char *p, uint32_t bit, const char *f) {
    if (recursion & bit) return p;
    recursion |= bit;
    const char *r = f ? run(p, f, f + strlen(f)) : p;
    recursion &= ~bit;
    return r;
}

inline const char *Parser::number(const char *p, char c) {
    int32_t v;
    return read_number(p, v) ? apply(p, c, v) : nullptr;
}

// The value v of a numeric conversion c: range check and effect.
inline const char *Parser::apply(const char *p, char c, int32_t v) {
    switch (c) {
    case 'C':
        if (v < 1 || v > 99) return nullptr;
        tm->tm_year += v * 100 - 1900;
        century = v;
        year_seen = true;
        break;
    case 'd': case 'e':
        if (v < 1 || v > 31) return nullptr;
        tm->tm_mday = v;
        day_seen = true;
        break;
    case 'H':
        if (v > 23) return nullptr;
        if (am_pending && v > 11) return nullptr;
        if (pm_pending && v <= 11) v += 12;
        if (!am_pending && !pm_pending) hour_seen = true;
        am_pending = pm_pending = false;
        tm->tm_hour = v;
        return p;
    case 'I':
        if (v < 1 || v > 12) return nullptr;
        if (am_pending && v == 12) v = 0;
        if (pm_pending && v <= 11) v += 12;
        if (!am_pending && !pm_pending) hour_seen = true;
        am_pending = pm_pending = false;
        tm->tm_hour = v;
        return p;
    case 'j':
        if (v < 1 || v > 366) return nullptr;
        tm->tm_yday = v - 1;
        return p;
    case 'm':
        if (v < 1 || v > 12) return nullptr;
        tm->tm_mon = v - 1;
        month_seen = true;
        break;
    case 'M':
        if (v > 59) return nullptr;
        tm->tm_min = v;
        return p;
    case 'S':
        if (v > 61) return nullptr;
        tm->tm_sec = v;
        return p;
    case 'u':
        if (v < 1 || v > 7) return nullptr;
        tm->tm_wday = v % 7;
        return p;
    case 'U': case 'W':
        return v > 53 ? nullptr : p;
    case 'w':
        if (v > 6) return nullptr;
        tm->tm_wday = v;
        return p;
    case 'y':
        if (v > 99) return nullptr;
        // A century read before applies to the year (%C%y as well as %y%C).
        tm->tm_year = century >= 0 ? century * 100 + v - 1900 : v;
        year_seen = true;
        break;
    case 'Y':
        if (v > 9999) return nullptr;
        tm->tm_year = v - 1900;
        year_seen = true;
        break;
    default:
        return nullptr;
    }
    date_seen();
    return p;
}

const char *Parser::era_form(const char *p, char c) {
    if (empty(ti->era)) {
        switch (c) {
        case 'c': return expand(p, REC_c, ti->d_t_fmt);
        case 'x': return expand(p, REC_x, ti->d_fmt);
        case 'X': return expand(p, REC_X, ti->t_fmt);
        case 'C': case 'y': case 'Y': {
            int32_t v;
            return read_number(p, v) ? apply(p, c, v) : nullptr;
        }
        default: return nullptr;
        }
    }
    switch (c) {
    case 'c':
        if (!empty(ti->era_d_fmt)) return expand(p, REC_Ec, "%Ex %EX");
        return expand(p, REC_c, ti->d_t_fmt);
    case 'x':
        if (!empty(ti->era_d_fmt)) return expand(p, REC_Ex, ti->era_d_fmt);
        return expand(p, REC_x, ti->d_fmt);
    case 'X':
        return expand(p, REC_EX, ti->t_fmt);
    case 'C': {
        const char *start = skip_space(p);
        const char *e = ti->era;
        EraEntry entry;
        while (*e) {
            if (!crt_time::next_era(e, entry)) continue;
            if (entry.name_len == 0 || strncmp(start, entry.name, entry.name_len) != 0) continue;
            era = entry;
            era_known = true;
            const char *after = start + entry.name_len;
            if (era_year_pending) {
                era_year_pending = false;
                if (!era_year(era_n)) {
                    int32_t v;
                    const char *q = p;
                    return read_number(q, v) ? apply(q, 'C', v) : nullptr;
                }
            }
            return after;
        }
        return nullptr;
    }
    case 'y': {
        int32_t n;
        if (!read_number(p, n)) return nullptr;
        if (era_known) return era_year(n) ? p : nullptr;
        era_n = n;
        era_year_pending = true;
        return p;
    }
    case 'Y': {
        if (recursion & REC_EY) return p;
        const char *e = ti->era;
        EraEntry entry;
        while (*e) {
            if (!crt_time::next_era(e, entry) || entry.format_len == 0) continue;
            Parser saved = *this;
            struct tm saved_tm = *tm;
            recursion |= REC_EY;
            const char *r = run(p, entry.format, entry.format + entry.format_len);
            recursion = saved.recursion;
            if (r) return r;
            *this = saved;
            *tm = saved_tm;
        }
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// f points at the conversion character and moves past it.
const char *Parser::conversion(const char *p, const char *&f, const char *fend) {
    if (f >= fend) return nullptr;
    char c = *f++;
    int32_t v;
    switch (c) {
    case '%':
        return *p == '%' ? p + 1 : nullptr;
    case 'a': case 'A': {
        const char *q = skip_space(p);
        for (int i = 0; i < 7; ++i) {
            const char *r = match_name(q, ti->day[i]);
            if (!r) r = match_name(q, ti->abday[i]);
            if (r) {
                tm->tm_wday = i;
                return r;
            }
        }
        return nullptr;
    }
    case 'b': case 'B': case 'h': {
        const char *q = skip_space(p);
        for (int i = 0; i < 12; ++i) {
            const char *r = match_name(q, ti->mon[i]);
            if (!r) r = match_name(q, ti->abmon[i]);
            if (r) {
                tm->tm_mon = i;
                month_seen = true;
                date_seen();
                return r;
            }
        }
        return nullptr;
    }
    case 'c': return expand(p, REC_c, ti->d_t_fmt);
    case 'D': return run(p, "%m/%d/%y", nullptr);
    case 'n': case 't': {
        char want = c == 'n' ? '\n' : '\t';
        while (*p && *p != want && space(p)) ++p;
        return *p == want ? p + 1 : nullptr;
    }
    case 'p': {
        const char *q = skip_space(p);
        int which = -1;
        const char *r = match_name(q, ti->am_pm[0]);
        if (r) which = 0;
        else if ((r = match_name(q, ti->am_pm[1]))) which = 1;
        if (which < 0) return nullptr;
        if (hour_seen) {
            int h = tm->tm_hour;
            if (which == 0) {
                if (h > 12) return nullptr;
                if (h == 12) tm->tm_hour = 0;
            } else if (h >= 0 && h <= 11) {
                tm->tm_hour = h + 12;
            }
            hour_seen = false;
        } else {
            am_pending = which == 0;
            pm_pending = which == 1;
        }
        return r;
    }
    case 'r':
        if (!empty(ti->t_fmt_ampm)) return expand(p, REC_r, ti->t_fmt_ampm);
        return run(p, "%I:%M:%S %p", nullptr);
    case 'R': return run(p, "%H:%M", nullptr);
    case 'T': return run(p, "%H:%M:%S", nullptr);
    case 'x': return expand(p, REC_x, ti->d_fmt);
    case 'X': return expand(p, REC_X, ti->t_fmt);
    case 'Z': {
        const char *q = skip_space(p);
        const char *r = match_name(q, tod->std_name);
        if (r) {
            tm->tm_isdst = 0;
            return r;
        }
        r = match_name(q, tod->dst_name);
        if (!r) return nullptr;
        tm->tm_isdst = 1;
        return r;
    }
    case 'E':
        if (f >= fend) return nullptr;
        return era_form(p, *f++);
    case 'O': {
        if (f >= fend) return nullptr;
        char o = *f++;
        switch (o) {
        case 'd': case 'e': case 'H': case 'I': case 'm': case 'M': case 'S': case 'U': case 'W':
        case 'u': case 'w': case 'y':
            break;
        default:
            return nullptr;
        }
        if (read_alt(ti, p, v)) return apply(p, o, v);
        return read_number(p, v) ? apply(p, o, v) : nullptr;
    }
    // One case per conversion, so that apply() folds to that conversion.
    case 'C': return number(p, 'C');
    case 'd': return number(p, 'd');
    case 'e': return number(p, 'e');
    case 'H': return number(p, 'H');
    case 'I': return number(p, 'I');
    case 'j': return number(p, 'j');
    case 'm': return number(p, 'm');
    case 'M': return number(p, 'M');
    case 'S': return number(p, 'S');
    case 'u': return number(p, 'u');
    case 'U': return number(p, 'U');
    case 'w': return number(p, 'w');
    case 'W': return number(p, 'W');
    case 'y': return number(p, 'y');
    case 'Y': return number(p, 'Y');
    default:
        return nullptr;
    }
}

// Parses input p under [f, fend) (fend null: to the NUL); null on a mismatch
// or when the input ends before the format.
const char *Parser::run(const char *p, const char *f, const char *fend) {
    if (!fend) fend = f + strlen(f);
    while (f < fend && space(f)) ++f;
    while (f < fend && *p) {
        if (*f == '%') {
            ++f;
            p = conversion(p, f, fend);
            if (!p) return nullptr;
        } else {
            if (*p != *f) {
                p = skip_space(p);
                if (*p != *f) return nullptr;
            }
            ++p;
            ++f;
        }
        while (f < fend && space(f)) ++f;
    }
    return f < fend ? nullptr : p;
}

}  // namespace

/* _builtin_strptime: the C locale's parser */
char *_builtin_strptime(TimeCategory *ti, const char *text, const char *format, struct tm *tm) {
    if (!text || !format || !tm) return nullptr;
    Parser ps = {};
    ps.ti = ti;
    ps.tod = CurrentTod;
    ps.tm = tm;
    ps.century = -1;
    return const_cast<char *>(ps.run(text, format, nullptr));
}

extern "C" {

/* strptime */
char *strptime(const char *text, const char *format, struct tm *tm) {
    CrtGuard guard;
    TimeCategory *ti = CurrentTime;
    if (!ti->strptime) return nullptr;
    return ti->strptime(ti, text, format, tm);
}

}  // extern "C"
