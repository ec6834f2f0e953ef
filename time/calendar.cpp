// Calendar time and broken-down time: gmtime, localtime, mktime, difftime,
// and the daylight classification they share.
#include <stdlib.h>
#include "runtime/crt.h"
#include "runtime/guard.h"
#include "time/timecore.h"

namespace crt_time {

// Entry 12 lets the end of December be found as the start of a month after it.
const int16_t kCumDays[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

namespace {

// Day classes of a standard-time moment.
enum DstClass { DST_NONE = 0, DST_FIRST = 1, DST_ON = 2, DST_REPEAT = 3 };

// Days before month m (0-11) of a year.
inline int month_start(int m, bool leap) { return kCumDays[m] + (leap && m >= 2); }

// Day of year of a daylight rule day; jan1 is 1 January counted from
// 1904-01-01.  -1 for a rule that names no month.
int rule_day(int month, int week, int day, bool leap, int32_t jan1) {
    // The week selects one of three forms. Week 0 makes day a plain day of the month: month 3, day
    // 31 in a common year is 59 + 31 - 1 = 89.
    if (month < 1 || month > 12) return -1;
    int first = month_start(month - 1, leap);
    if (week == 0) return first + day - 1;
    if (week > 0) {
        // 1904-01-01 was a Friday, hence the 5, with Sunday as 0. The offset leads to the first
        // Sunday: 1 April 1996 is a Monday, so week 1, day 0 adds 6 and gives the 7th.
        int wday = int((jan1 + first + 5) % 7);
        return first + (7 - wday) % 7 + 7 * (week - 1) + day;
    }
    // Negative weeks count back from the month's last day: 31 October 1996 is a Thursday, so week
    // -1, day 0 gives 31 - 4 = 27.
    int last = month_start(month, leap) - 1;
    int wday = int((jan1 + last + 5) % 7);
    return last - wday + 7 * (week + 1) + day;
}

// Class of day of year y, s seconds after standard midnight.
int classify(const TodCategory *tod, int y, int32_t s, bool leap, int32_t jan1, bool ambiguous) {
    int a = rule_day(tod->dst_start_month, tod->dst_start_week, tod->dst_start_day, leap, jan1);
    int b = rule_day(tod->dst_end_month, tod->dst_end_week, tod->dst_end_day, leap, jan1);
    if (a < 0 || b < 0) return DST_NONE;
    int32_t ts = tod->dst_start_time, te = tod->dst_end_time, h = tod->dst_shift;
    // Days strictly between the two rule days need no time check. When the end comes before the
    // start, daylight time runs across New Year.
    if (b >= a ? (y > a && y < b) : (y > a || y < b)) return DST_ON;
    // With start 3600, end 7200 and shift 3600, the start day is DST_FIRST from 3600 and DST_ON
    // from 7200. The end day is DST_ON before 3600, then DST_REPEAT up to 7200 if the caller asked
    // for it. This test must precede the DST_FIRST one, whose condition also covers it.
    if (y == a && s >= ts + h) return DST_ON;
    if (y == b && s < te - h) return DST_ON;
    if (y == a && s >= ts) return DST_FIRST;
    if (y == b && s >= te - h && s < te && ambiguous) return DST_REPEAT;
    return DST_NONE;
}

struct Split {
    int32_t day;    // days since 1904-01-01
    int32_t year;   // years since 1904
    int32_t yday;
    int32_t secs;
    bool leap;
};

inline Split split(int64_t u) {
    Split p;
    p.day = int32_t(u / kSecondsPerDay) + kEpochDay1904;
    p.secs = int32_t(u % kSecondsPerDay);
    // 1904 is a leap year, so each 1461-day cycle starts with the long year; no century exception
    // falls between 1970 and 2038. 1970-01-01 is day 24107: 4 * 24107 / 1461 = 66, and yday is
    // 24107 - (24090 + 16) - 1 = 0.
    p.year = int32_t(4 * int64_t(p.day) / 1461);
    p.leap = (p.year & 3) == 0;
    p.yday = p.day - (365 * p.year + (p.year - 1) / 4) - 1;
    return p;
}

void fill(const Split &p, struct tm *out) {
    // No month is longer than 31 days, so dividing by 32 never overshoots and the loop only moves
    // up. Day 182 of a leap year starts at 5 and steps to 6, July, which begins at 182.
    int m = p.yday >> 5;
    while (m < 11 && p.yday >= month_start(m + 1, p.leap)) ++m;
    out->tm_year = p.year + 4;
    out->tm_yday = p.yday;
    out->tm_mon = m;
    out->tm_mday = p.yday - month_start(m, p.leap) + 1;
    out->tm_wday = (p.day + 5) % 7;
    out->tm_hour = p.secs / 3600;
    out->tm_min = (p.secs / 60) % 60;
    out->tm_sec = p.secs % 60;
}

// Normalise the month into 0-11 by whole years; false past the range.
bool normalise_month(int64_t &mon, int64_t &year) {
    // Division truncates toward zero, so month -1 leaves remainder -1; the correction makes it
    // December of the year before.
    int64_t q = mon / 12, r = mon % 12;
    if (r < 0) { r += 12; --q; }
    mon = r;
    year += q;
    return year >= 70 && year <= 137;
}

// Days from 1970-01-01 to 1 January of years since 1900 (1970-2037).
inline int32_t days_to_year(int32_t year) {
    // (y + 1) / 4 counts the leap days already past: 1973 has y = 3 and counts the one of 1972.
    int32_t y = year - 70;
    return 365 * y + (y + 1) / 4;
}

}  // namespace

int32_t zone_offset(const TodCategory *tod) {
    // An offset of more than a day either way is replaced by the fallback.
    int mw = tod->tz_minutes_west;
    if (mw >= -1440 && mw <= 1440) return mw * 60;
    return _crt_globals.fallback_tz;
}

// Turns t into fields at offset z seconds west. -1 is refused because it is the error value of
// time_t. tod is read only with CONVERT_LOCAL, so gmtime can pass null.
bool breakdown(int64_t t, int32_t z, unsigned flags, const TodCategory *tod, struct tm *out) {
    if (t == -1) return false;
    // The range check applies to the shifted value, so a t of 3600 with z 18000 fails.
    int64_t u = t - z;
    if (u < 0 || u > INT32_MAX) return false;
    Split p = split(u);
    int cls = 0;
    if (flags & CONVERT_LOCAL) {
        if (!tod->dst_name || !tod->dst_name[0]) {
            cls = -1;
        } else {
            int32_t jan1 = p.day - p.yday;
            cls = classify(tod, p.yday, p.secs, p.leap, jan1, (flags & CONVERT_AMBIGUOUS) != 0);
            // localtime shifts every daylight class. make_time passes fields that already read as
            // daylight time, so there only the skipped hour moves forward.
            if (cls > 0 && ((flags & CONVERT_SHIFT_ALL) || cls == DST_FIRST) && tod->dst_shift) {
                int64_t v = u + tod->dst_shift;
                if (v < 0 || v > INT32_MAX) return false;
                p = split(v);
            }
        }
    }
    fill(p, out);
    // The class itself is stored, so the flag can be 2 or 3 as well as 1, and -1 for a zone
    // without a daylight name; make_time switches on it.
    out->tm_isdst = cls;
    return true;
}

time_t make_time(struct tm *tm, const TodCategory *tod) {
    int64_t mon = tm->tm_mon, year = tm->tm_year;
    if (!normalise_month(mon, year)) return -1;
    int32_t z = zone_offset(tod);
    // Only the month needs normalising first, as months differ in length. Other fields may be out
    // of range, since the sum carries them over: day 0 is the last day of the month before.
    int64_t days = days_to_year(int32_t(year)) + month_start(int(mon), leap_1900(year)) +
                   int64_t(tm->tm_mday) - 1;
    int64_t t = days * kSecondsPerDay + int64_t(tm->tm_hour) * 3600 + int64_t(tm->tm_min) * 60 +
                tm->tm_sec + z;
    if (t < 0 || t > INT32_MAX) return -1;
    int caller_flag = tm->tm_isdst;
    struct tm out;
    if (!breakdown(t, z, CONVERT_LOCAL | CONVERT_AMBIGUOUS, tod, &out)) return -1;
    // t was built as if the fields were standard time, so daylight fields give a t that is one
    // shift too late. DST_FIRST needs no change, as breakdown has already moved the fields
    // instead.
    switch (out.tm_isdst) {
    case DST_ON:
        t -= tod->dst_shift;
        break;
    case DST_REPEAT:
        // The hour occurs twice; a caller's flag of 0 picks the standard one, any other value the
        // daylight one.
        if (caller_flag == 0) {
            out.tm_isdst = 0;
        } else {
            t -= tod->dst_shift;
            if (caller_flag == 4) out.tm_isdst = DST_ON;
        }
        break;
    case DST_FIRST:
    case DST_NONE:
    case -1:
        break;
    default:
        return -1;
    }
    *tm = out;
    if (t < 0 || t > INT32_MAX) return -1;
    return time_t(t);
}

// gmtime and localtime share this struct, so each call overwrites the result of the one before.
struct tm *thread_tm() {
    CrtLocalData *d = _crt_local_data();
    if (__builtin_expect(d->tm_buf == nullptr, 0))
        d->tm_buf = static_cast<struct tm *>(malloc(sizeof(struct tm)));
    return d->tm_buf;
}

}  // namespace crt_time

using namespace crt_time;

extern "C" {

/* gmtime */
struct tm *gmtime(const time_t *t) {
    CrtGuard guard;
    if (!t) return nullptr;
    struct tm *out = thread_tm();
    if (!out || !breakdown(*t, 0, 0, nullptr, out)) return nullptr;
    return out;
}

/* localtime */
struct tm *localtime(const time_t *t) {
    CrtGuard guard;
    if (!t) return nullptr;
    struct tm *out = thread_tm();
    const TodCategory *tod = CurrentTod;
    if (!out || !breakdown(*t, zone_offset(tod), CONVERT_LOCAL | CONVERT_SHIFT_ALL, tod, out))
        return nullptr;
    return out;
}

/* mktime */
time_t mktime(struct tm *tm) {
    CrtGuard guard;
    if (!tm) return -1;
    return make_time(tm, CurrentTod);
}

/* difftime */
double difftime(time_t end, time_t start) {
    // Unsigned subtraction wraps instead of overflowing, and the cast restores the sign: 5 less 10
    // gives -5.
    return double(int32_t(uint32_t(end) - uint32_t(start)));
}

}  // extern "C"
