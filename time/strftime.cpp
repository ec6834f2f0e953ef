// Time formatting: strftime and the C locale's built-in formatter, with the
// era (%E) and alternative-digit (%O) forms.
#include <string.h>
#include "runtime/guard.h"
#include "time/era.h"
#include "time/timecore.h"

namespace {

using crt_time::EraEntry;

// Recursion bits: a locale format being expanded does not expand itself.
// %Ex has its own bit: an era date format normally holds %EY.
enum : uint32_t {
    REC_X = 1u << 0, REC_x = 1u << 1, REC_c = 1u << 2, REC_EX = 1u << 3,
    REC_EY = 1u << 4, REC_Ec = 1u << 5, REC_r = 1u << 6, REC_Ex = 1u << 7
};

struct Formatter {
    const TimeCategory *ti;
    const TodCategory *tod;
    const struct tm *tm;
    char *out;
    char *limit;         // last byte usable for text; one more holds the NUL
    bool overflow;
    uint32_t recursion;
    int era_state;       // 0 not looked up, 1 found, -1 none
    EraEntry era;

    void put(const char *s, size_t n);
    void put_str(const char *s) { if (s) put(s, strlen(s)); }
    void put_num(int32_t v, int digits);
    void run(const char *f, const char *end);
    void expand(uint32_t bit, const char *f);
    const char *conversion(const char *f, const char *end);
    const char *era_form(const char *f, const char *end);
    bool alt_number(char c, bool alt);
    bool find_era();
};

void Formatter::put(const char *s, size_t n) {
    if (overflow) return;
    size_t room = size_t(limit - out);
    if (n > room) {
        memcpy(out, s, room);
        out += room;
        overflow = true;
        return;
    }
    memcpy(out, s, n);
    out += n;
}

inline uint32_t magnitude(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

void Formatter::put_num(int32_t v, int digits) {
    char buf[10];
    crt_time::put_digits(buf, magnitude(v), digits);
    put(buf, size_t(digits));
}

// A signed decimal of any length.
void put_signed(Formatter &fm, int32_t v) {
    char buf[12];
    char *p = buf + sizeof buf;
    uint32_t u = magnitude(v);
    do { *--p = char('0' + u % 10); u /= 10; } while (u);
    if (v < 0) *--p = '-';
    fm.put(p, size_t(buf + sizeof buf - p));
}

inline const char *name(const char *const *table, int index, int count) {
    if (index < 0 || index >= count) return "?";
    return table[index] ? table[index] : "";
}

inline bool empty(const char *s) { return !s || !*s; }

int hour12(int h) {
    int r = h % 12;
    if (r < 0) r += 12;
    return r == 0 ? 12 : r;
}

int week_sunday(const struct tm *tm) { return (tm->tm_yday + 7 - tm->tm_wday) / 7; }
int week_monday(const struct tm *tm) { return (tm->tm_yday + 7 - (tm->tm_wday + 6) % 7) / 7; }

// A conversion met again inside its own expansion produces nothing; its bit
// stays set until the outer expansion ends, so no format recurses twice.
void Formatter::expand(uint32_t bit, const char *f) {
    if (recursion & bit) return;
    recursion |= bit;
    if (f) run(f, f + strlen(f));
    recursion &= ~bit;
}

bool Formatter::find_era() {
    if (era_state == 0) {
        bool found = crt_time::find_era(ti->era, tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, era);
        era_state = found ? 1 : -1;
    }
    return era_state == 1;
}

// The number of a numeric conversion and its digit count; false when c
// is not one.
bool number_of(const struct tm *tm, char c, int32_t &v, int &digits) {
    digits = 2;
    switch (c) {
    case 'd': case 'e': v = tm->tm_mday; break;
    case 'H': v = tm->tm_hour; break;
    case 'I': v = hour12(tm->tm_hour); break;
    case 'm': v = tm->tm_mon + 1; break;
    case 'M': v = tm->tm_min; break;
    case 'S': v = tm->tm_sec; break;
    case 'u': v = tm->tm_wday == 0 ? 7 : tm->tm_wday; digits = 1; break;
    case 'U': v = week_sunday(tm); break;
    case 'V': v = week_monday(tm); if (v == 0) v = 1; break;
    case 'w': v = tm->tm_wday; digits = 1; break;
    case 'W': v = week_monday(tm); break;
    case 'y': v = tm->tm_year % 100; if (v < 0) v += 100; break;
    default: return false;
    }
    return true;
}

// A numeric conversion, in alternative digits when asked for and the
// locale has one for the number.  False: c is no numeric conversion.
bool Formatter::alt_number(char c, bool alt) {
    int32_t v;
    int digits;
    if (!number_of(tm, c, v, digits)) return false;
    if (alt && ti->alt_digits && v >= 0 && v < ti->alt_digit_count) {
        if (v < 10 && c == 'd') {
            const char *zero = ti->alt_digits[0];
            put_str(empty(zero) ? " " : zero);
        } else if (v < 10 && c == 'e') {
            put(" ", 1);
        }
        put_str(ti->alt_digits[v]);
    } else if (c == 'e') {
        char buf[2];
        crt_time::put_digits(buf, magnitude(v), 2);
        if (buf[0] == '0') buf[0] = ' ';
        put(buf, 2);
    } else {
        put_num(v, digits);
    }
    return true;
}

// f points after "%E"; returns where formatting goes on.
const char *Formatter::era_form(const char *f, const char *end) {
    bool eras = !empty(ti->era);
    switch (f < end ? *f : 0) {
    case 'c':
        if (!empty(ti->era_d_fmt)) expand(REC_Ec, "%Ex %EX");
        else expand(REC_c, ti->d_t_fmt);
        return f + 1;
    case 'x':
        if (!empty(ti->era_d_fmt)) expand(REC_Ex, ti->era_d_fmt);
        else expand(REC_x, ti->d_fmt);
        return f + 1;
    case 'X':
        expand(REC_EX, ti->t_fmt);
        return f + 1;
    case 'C': case 'y': case 'Y':
        if (!eras) return conversion(f, end);
        if (!find_era()) {
            put("%", 1);
            return f - 1;   // "E" and what follows as ordinary text
        }
        if (*f == 'C') {
            put(era.name, era.name_len);
        } else if (*f == 'y') {
            put_signed(*this, crt_time::era_year_of(era, tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday));
        } else if (!(recursion & REC_EY)) {
            recursion |= REC_EY;
            if (era.format_len) run(era.format, era.format + era.format_len);
            else if (!empty(ti->era_year)) run(ti->era_year, ti->era_year + strlen(ti->era_year));
            else run("%EC%Ey", nullptr);
            recursion &= ~REC_EY;
        }
        return f + 1;
    default:
        put("%", 1);
        return f - 1;
    }
}

// f points at the conversion character; returns where formatting goes on.
const char *Formatter::conversion(const char *f, const char *end) {
    if (f >= end) {
        put("%", 1);
        return f;
    }
    const struct tm *t = tm;
    char c = *f++;
    switch (c) {
    case 'a': put_str(name(ti->abday, t->tm_wday, 7)); break;
    case 'A': put_str(name(ti->day, t->tm_wday, 7)); break;
    case 'b': case 'h': put_str(name(ti->abmon, t->tm_mon, 12)); break;
    case 'B': put_str(name(ti->mon, t->tm_mon, 12)); break;
    case 'c': expand(REC_c, ti->d_t_fmt); break;
    case 'C': put_num(int32_t(t->tm_year / 100 + 19), 2); break;
    case 'D': run("%m/%d/%y", nullptr); break;
    case 'd': case 'e': case 'u': case 'U': case 'V': case 'w': case 'W': case 'y':
    case 'H': case 'I': case 'm': case 'M': case 'S':
        alt_number(c, false);
        break;
    case 'j': put_num(t->tm_yday + 1, 3); break;
    case 'n': put("\n", 1); break;
    case 'p': put_str(ti->am_pm[t->tm_hour > 11 ? 1 : 0]); break;
    case 'r':
        if (!empty(ti->t_fmt_ampm)) expand(REC_r, ti->t_fmt_ampm);
        else run("%I:%M:%S %p", nullptr);
        break;
    case 'R': run("%H:%M", nullptr); break;
    case 't': put("\t", 1); break;
    case 'T': run("%H:%M:%S", nullptr); break;
    case 'x': expand(REC_x, ti->d_fmt); break;
    case 'X': expand(REC_X, ti->t_fmt); break;
    case 'Y': put_num(int32_t(int64_t(t->tm_year) + 1900), 4); break;
    case 'Z': put_str(t->tm_isdst != 0 ? tod->dst_name : tod->std_name); break;
    case '%': put("%", 1); break;
    case 'E': return era_form(f, end);
    case 'O':
        if (f < end && alt_number(*f, true)) return f + 1;
        put("%", 1);
        return f - 1;
    default:
        put("%", 1);
        return f - 1;   // the character is ordinary text
    }
    return f;
}

// Formats [f, end); end null: up to the terminating NUL.
void Formatter::run(const char *f, const char *end) {
    if (!end) end = f + strlen(f);
    const CharmapCategory *cm = CurrentCharmap;
    while (f < end && !overflow) {
        if (*f == '%') {
            f = conversion(f + 1, end);
            continue;
        }
        const char *s = f;
        while (f < end && *f != '%' && uint8_t(*f) < 0x80) ++f;
        if (f > s) {
            put(s, size_t(f - s));
            continue;
        }
        int n = cm->mb_cur_max > 1 && end - f >= 2
                    ? cm->mblen(const_cast<CharmapCategory *>(cm), f, size_t(cm->mb_cur_max))
                    : 1;
        n = n == 2 ? 2 : 1;
        put(f, size_t(n));
        f += n;
    }
}

}  // namespace

/* _builtin_strftime: the C locale's formatter */
size_t _builtin_strftime(TimeCategory *ti, TodCategory *tod, char *s, size_t max, const char *format,
                         const struct tm *tm) {
    if (!s || max == 0) return 0;
    if (!format || !tm) {
        s[0] = 0;
        return 0;
    }
    Formatter fm;
    fm.ti = ti;
    fm.tod = tod ? tod : CurrentTod;
    fm.tm = tm;
    fm.out = s;
    fm.limit = s + max - 1;
    fm.overflow = false;
    fm.recursion = 0;
    fm.era_state = 0;
    fm.run(format, nullptr);
    *fm.out = 0;
    return fm.overflow ? 0 : size_t(fm.out - s);
}

extern "C" {

/* strftime */
size_t strftime(char *s, size_t max, const char *format, const struct tm *tm) {
    CrtGuard guard;
    TimeCategory *ti = CurrentTime;
    if (!ti->strftime) return 0;
    return ti->strftime(ti, CurrentTod, s, max, format, tm);
}

}  // extern "C"
