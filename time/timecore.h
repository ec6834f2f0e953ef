// timecore.h - the calendar arithmetic and time-zone model shared by the
// time functions: day tables, the daylight rule of a time-zone object, the
// conversion between calendar time and broken-down time, and the
// environment time-zone object that _tzset fills.
#pragma once

#include <stdint.h>
#include <time.h>
#include "locale/objects.h"

namespace crt_time {

// Days before each month of a common year; [12] is the year's length.
extern const int16_t kCumDays[13];

// 1970-01-01 counted from 1904-01-01 (a Friday).
constexpr int32_t kEpochDay1904 = 24107;
constexpr int32_t kSecondsPerDay = 86400;

// How a conversion treats daylight time.
enum ConvertFlags : unsigned {
    CONVERT_LOCAL = 1,         // classify against the zone's daylight rule
    CONVERT_SHIFT_ALL = 2,     // apply the shift to class 1 and 2 (else to 1 only)
    CONVERT_AMBIGUOUS = 4      // report the repeated interval as class 3
};

// The zone offset of a time-zone object in seconds west of UTC.
int32_t zone_offset(const TodCategory *tod);

// Calendar time t into *out (all nine fields).  False when t is -1, when
// t - z is negative, or when it lies beyond the 32-bit range.
bool breakdown(int64_t t, int32_t z, unsigned flags, const TodCategory *tod, struct tm *out);

// The mktime algorithm without the guard: normalises *tm, returns -1 on failure.
time_t make_time(struct tm *tm, const TodCategory *tod);

// Whether years since 1900 is a leap year in the 1970-2037 sense.
inline bool leap_1900(int64_t years) { return (years & 3) == 0; }

// The per-thread tm buffer of gmtime/localtime; null when it cannot be made.
struct tm *thread_tm();

// The library's own time-zone object that _tzset fills and makes current.
extern TodCategory env_tod;

// Unsigned decimal, exactly `digits` digits (the lowest ones).
inline char *put_digits(char *p, uint32_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        p[i] = char('0' + v % 10);
        v /= 10;
    }
    return p + digits;
}

}  // namespace crt_time
