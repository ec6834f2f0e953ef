// The era forms of strptime: %EC, %Ey, %EY and the era date and time
// formats.
#include <string.h>
#include "time/parser.h"

namespace crt_time {

// The year of era year n in the remembered era.
bool Parser::era_year(int32_t n) {
    int32_t year;
    if (era.direction == '+') {
        // offset is the era year number of the start year: with start 2019, offset 1 and n 3 the
        // result is 2019 + 3 - 1 = 2021.
        year = era.start.year + n - era.offset;
        if (!era.open_end && year > era.end.year) return false;
    } else {
        year = era.end.year - n;
        int32_t lo = era.start.year, hi = era.end.year;
        // The end may lie before the start in such an era, so the two are put in order before the
        // range test.
        if (lo > hi) { lo = hi; hi = era.start.year; }
        if (!era.open_end && (year < lo || year > hi)) return false;
    }
    tm->tm_year = year - 1900;
    year_seen = true;
    date_seen();
    return true;
}

const char *Parser::era_form(const char *p, char c) {
    // Without era data the formats expand as their plain forms, and C, y and Y take a number that
    // apply_value stores under the same letter.
    if (empty(ti->era)) {
        switch (c) {
        case 'c': return expand(p, REC_c, ti->d_t_fmt);
        case 'x': return expand(p, REC_x, ti->d_fmt);
        case 'X': return expand(p, REC_X, ti->t_fmt);
        case 'C': case 'y': case 'Y': {
            int32_t v;
            return read_number(p, v) ? apply_value(p, c, v) : nullptr;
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
        // next_era has to move e forward even when it rejects an entry, since the continue below
        // relies on that to reach the final 0.
        while (*e) {
            if (!crt_time::next_era(e, entry)) continue;
            // Entry names are compared by length, and the first entry whose name begins the input
            // wins; nameless entries would match anything, so they are passed over.
            if (entry.name_len == 0 || strncmp(start, entry.name, entry.name_len) != 0) continue;
            era = entry;
            era_known = true;
            const char *after = start + entry.name_len;
            // %Ey was read before %EC, so its number was kept in era_n and can only now be turned
            // into a year.
            if (era_year_pending) {
                era_year_pending = false;
                if (!era_year(era_n)) {
                    int32_t v;
                    const char *q = p;
                    return read_number(q, v) ? apply_value(q, 'C', v) : nullptr;
                }
            }
            return after;
        }
        return nullptr;
    }
    case 'y': {
        int32_t n;
        if (!read_number(p, n)) return nullptr;
        // With the era known the year is settled at once; otherwise the number waits for a later
        // %EC.
        if (era_known) return era_year(n) ? p : nullptr;
        era_n = n;
        era_year_pending = true;
        return p;
    }
    case 'Y': {
        // An era format that itself contains %EY would recurse without end, so the inner one
        // consumes nothing.
        if (recursion & REC_EY) return p;
        const char *e = ti->era;
        EraEntry entry;
        while (*e) {
            if (!crt_time::next_era(e, entry) || entry.format_len == 0) continue;
            // Each entry's format is a trial run that may fill fields before it fails. *tm needs
            // its own copy because the parser holds only a pointer to it.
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

}  // namespace crt_time
