// Era descriptions: parsing entries, finding the era of a date.
#include "time/era.h"

namespace crt_time {

namespace {

// Splits a locale's era text into entries and finds the first whose dates contain a given day. The
// small readers take the text pointer by reference and move it past what they accept; next_era
// chains them over its own pointer. find_era loops over next_era, and era_year_of counts the year
// within an entry. Names and formats point into the era text, so that text must outlive the
// entries.
bool digit(char c) { return c >= '0' && c <= '9'; }

bool number(const char *&p, int32_t &v, bool allow_sign) {
    bool neg = false;
    if (allow_sign && (*p == '-' || *p == '+')) neg = *p++ == '-';
    if (!digit(*p)) return false;
    int64_t n = 0;
    while (digit(*p)) {
        n = n * 10 + (*p++ - '0');
        // Clamping inside the loop keeps n * 10 in range however many digits follow, and all of
        // them are still consumed: 99999999 gives 1000000.
        if (n > 1000000) n = 1000000;
    }
    v = int32_t(neg ? -n : n);
    return true;
}

// year, one character, month, one character, day.
bool date(const char *&p, EraDate &d) {
    if (!number(p, d.year, true) || !*p) return false;
    ++p;
    if (!number(p, d.month, false) || !*p) return false;
    ++p;
    return number(p, d.day, false);
}

bool expect(const char *&p, char c) {
    if (*p != c) return false;
    ++p;
    return true;
}

// A field up to ":" (or, for the last one, ";" or the end).
void field(const char *&p, const char *&start, uint32_t &len, bool last) {
    start = p;
    while (*p && (last ? *p != ';' : *p != ':')) ++p;
    len = uint32_t(p - start);
}

int compare(int32_t y1, int32_t m1, int32_t d1, const EraDate &b) {
    if (y1 != b.year) return y1 < b.year ? -1 : 1;
    if (m1 != b.month) return m1 < b.month ? -1 : 1;
    if (d1 != b.day) return d1 < b.day ? -1 : 1;
    return 0;
}

}  // namespace

bool next_era(const char *&p, EraEntry &e) {
    if (!p || !*p) return false;
    const char *q = p;
    // Whatever happens, the next call starts at the following entry.
    const char *skip = q;
    while (*skip && *skip != ';') ++skip;
    // Moving p before any field is checked lets find_era step over a malformed entry; the fields
    // are read through q alone.
    p = *skip ? skip + 1 : skip;
    if (*q != '+' && *q != '-') return false;
    e.direction = *q++;
    if (!expect(q, ':') || !number(q, e.offset, true) || !expect(q, ':')) return false;
    if (!date(q, e.start) || !expect(q, ':')) return false;
    e.open_end = (q[0] == '+' || q[0] == '-') && q[1] == '*';
    if (e.open_end) {
        e.end = {0, 0, 0};
        q += 2;
    } else if (!date(q, e.end)) {
        return false;
    }
    if (!expect(q, ':')) return false;
    field(q, e.name, e.name_len, false);
    if (!expect(q, ':')) return false;
    field(q, e.format, e.format_len, true);
    return true;
}

bool find_era(const char *era, int32_t year, int32_t month, int32_t day, EraEntry &out) {
    const char *p = era;
    while (p && *p) {
        // A failed parse can leave e half filled, so only a matching entry is copied to out.
        EraEntry e;
        if (!next_era(p, e)) continue;
        bool match;
        if (e.open_end) {
            match = compare(year, month, day, e.start) >= 0;
        } else {
            // A start later than the end is allowed, so the bounds are put in order first; both
            // days count as inside. Start 10/1/1 and end 5/12/31 give lo in year 5 and hi in year
            // 10.
            const EraDate &lo = compare(e.start.year, e.start.month, e.start.day, e.end) <= 0 ? e.start : e.end;
            const EraDate &hi = &lo == &e.start ? e.end : e.start;
            match = compare(year, month, day, lo) >= 0 && compare(year, month, day, hi) <= 0;
        }
        if (match) {
            out = e;
            return true;
        }
    }
    return false;
}

int32_t era_year_of(const EraEntry &e, int32_t year, int32_t month, int32_t day) {
    int32_t n = e.direction == '+' ? e.offset + year - e.start.year : e.end.year - year;
    if (month < e.start.month || (month == e.start.month && day < e.start.day)) --n;
    return n;
}

}  // namespace crt_time
