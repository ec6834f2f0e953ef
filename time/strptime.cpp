// Time parsing: strptime and the C locale's built-in parser.
#include <string.h>
#include "runtime/guard.h"
#include "time/parser.h"
#include "time/timecore.h"

namespace crt_time {

namespace {

// Reads text under a strptime format and stores the results in the caller's tm. run walks the
// format and calls conversion, which matches names itself, passes numbers through number and
// apply, or calls run again for a composite format. A null input pointer means a mismatch and is
// handed straight up. Parser keeps what conversions need from each other: date parts seen, a
// pending a.m. or p.m., the century and the recursion bits. Fields are stored as they are read, so
// a failed parse can leave tm partly changed.
bool leap_year(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

// date_seen calls this once year, month and day have been read, in whatever order. The leap day
// counts from March on, hence m >= 2. With the flags cleared, date_seen waits for all three again
// before recomputing.
void Parser::day_of_year() {
    int m = tm->tm_mon;
    if (m >= 0 && m <= 11)
        tm->tm_yday = tm->tm_mday - 1 + crt_time::kCumDays[m] + (m >= 2 && leap_year(tm->tm_year + 1900));
    year_seen = month_seen = day_seen = false;
}

// A conversion met again inside its own expansion consumes nothing; its bit
// stays set until the outer expansion ends, so no format recurses twice.
const char *Parser::expand(const char *p, uint32_t bit, const char *f) {
    if (recursion & bit) return p;
    recursion |= bit;
    // A mismatch also passes through the line that clears the bit; a null format consumes nothing.
    const char *r = f ? run(p, f, f + strlen(f)) : p;
    recursion &= ~bit;
    return r;
}

// read_number takes the whole run of digits, so adjacent numeric fields need a separator in the
// input: 1230 under %H is one number and fails the range check.
inline const char *Parser::number(const char *p, char c) {
    int32_t v;
    return read_number(p, v) ? apply(p, c, v) : nullptr;
}

// The value v of a numeric conversion c: range check and effect.
inline const char *Parser::apply(const char *p, char c, int32_t v) {
    switch (c) {
    case 'C':
        if (v < 1 || v > 99) return nullptr;
        // Adding instead of assigning keeps a two-digit year read earlier: 24 followed by century
        // 20 gives 24 + 2000 - 1900 = 124.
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
        // An hour above 11 contradicts a pending a.m.; with a pending p.m., 13 to 23 pass and
        // take_hour leaves them as they are.
        if (am_pending && v > 11) return nullptr;
        take_hour(v);
        return p;
    case 'I':
        if (v < 1 || v > 12) return nullptr;
        // 12 a.m. is hour 0, which must be settled before take_hour clears am_pending; 12 p.m.
        // stays 12.
        if (am_pending && v == 12) v = 0;
        take_hour(v);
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
        // Sunday is 7 in this conversion but 0 in tm_wday, and 7 % 7 gives that 0.
        tm->tm_wday = v % 7;
        return p;
    case 'U': case 'W':
        // The week number is checked and consumed but sets no field.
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

const char *Parser::apply_value(const char *p, char c, int32_t v) { return apply(p, c, v); }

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
            // The full name is tried first, since an abbreviation such as Mon would match the
            // start of Monday and leave "day" unread.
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
        // Other white space before the wanted character is skipped, but the character itself must
        // be there.
        return *p == want ? p + 1 : nullptr;
    }
    case 'p': {
        const char *q = skip_space(p);
        int which = -1;
        const char *r = match_name(q, ti->am_pm[0]);
        if (r) which = 0;
        else if ((r = match_name(q, ti->am_pm[1]))) which = 1;
        if (which < 0) return nullptr;
        // An hour already read is corrected now: 12 a.m. becomes 0, 3 p.m. becomes 15, 12 p.m.
        // stays. Otherwise the marker waits for take_hour.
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
        // Ordinary digits are the fallback when no alternative digits match; both ways lead to the
        // same range checks.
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
// or when the input ends before the format.  Flattened: the conversions
// are compiled into the loop (the numeric ones fold to their own checks).
__attribute__((flatten)) const char *Parser::run(const char *p, const char *f, const char *fend) {
    if (!fend) fend = f + strlen(f);
    while (f < fend && space(f)) ++f;
    while (f < fend && *p) {
        if (*f == '%') {
            ++f;
            p = conversion(p, f, fend);
            if (!p) return nullptr;
        } else {
            // White space in the input is skipped only when the direct comparison fails, so "12
            // :30" satisfies %H:%M.
            if (*p != *f) {
                p = skip_space(p);
                if (*p != *f) return nullptr;
            }
            ++p;
            ++f;
        }
        while (f < fend && space(f)) ++f;
    }
    // Format left over when the input ends is a mismatch, except for white space, which has been
    // skipped. Input left over is no error; the result points at it.
    return f < fend ? nullptr : p;
}

}  // namespace crt_time

/* _builtin_strptime: the C locale's parser */
char *_builtin_strptime(TimeCategory *ti, const char *text, const char *format, struct tm *tm) {
    if (!text || !format || !tm) return nullptr;
    crt_time::Parser ps = {};
    ps.ti = ti;
    ps.tod = CurrentTod;
    ps.tm = tm;
    // Zero would count as a century already read, because the %y case tests century >= 0.
    ps.century = -1;
    return const_cast<char *>(ps.run(text, format, nullptr));
}

extern "C" {

/* strptime */
char *strptime(const char *text, const char *format, struct tm *tm) {
    CrtGuard guard;
    TimeCategory *ti = CurrentTime;
    // The parser comes from the current locale's time category; without one the call fails before
    // touching tm.
    if (!ti->strptime) return nullptr;
    return ti->strptime(ti, text, format, tm);
}

}  // extern "C"
