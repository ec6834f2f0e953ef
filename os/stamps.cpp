// Host time stamps and calendar time.  The host's 16-bit date and time
// words hold local time, converted with the host clock's zone offset.
#include <stdint.h>
#include <stdlib.h>
#include "os/os_internal.h"

namespace {

// The ISO layout of struct tm.
struct BrokenDown {
    int sec, min, hour, mday, mon, year, wday, yday, isdst;
};

// Days from 1970-01-01 to a civil date.
long days_from_civil(long y, unsigned m, unsigned d) {
    // The year is taken to begin in March, so a leap day is its last day and shifts no month.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    // Day within that year: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + long(doe) - 719468;
}

// Seconds to add to local time to reach UTC; 0 when the host call fails or no zone is set (-1).
long zone_seconds_west() {
    HostDateTime dt;
    if (DosGetDateTime(&dt) != 0 || dt.timezone == -1) return 0;
    return long(dt.timezone) * 60;
}

}  // namespace

// For example, date 0x5A8F holds 45, 4 and 15, which is 15 April 2025.
long os_stamp_to_time(uint16_t date, uint16_t time) {
    BrokenDown tm = {};
    tm.year = (date >> 9) + 80;
    tm.mon = ((date >> 5) & 15) - 1;
    tm.mday = date & 31;
    tm.hour = time >> 11;
    tm.min = (time >> 5) & 63;
    tm.sec = (time & 31) * 2;
    tm.isdst = -1;
    long days = days_from_civil(tm.year + 1900, unsigned(tm.mon + 1), unsigned(tm.mday));
    return days * 86400 + tm.hour * 3600 + tm.min * 60 + tm.sec + zone_seconds_west();
}

void os_time_to_stamp(long t, uint16_t *date, uint16_t *time) {
    BrokenDown tm;
    {
        // Civil date of the local time.
        long local = t - zone_seconds_west();
        // Rounds down, so secs stays within 0 to 86399: local -1 gives day -1 and second 86399.
        long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
        long secs = local - days * 86400;
        long z = days + 719468;
        long era = (z >= 0 ? z : z - 146096) / 146097;
        unsigned doe = unsigned(z - era * 146097);
        unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        // mp counts months from March, 0 to 11; 10 and 11 are January and February of the next
        // civil year, hence the m <= 2 added to y.
        unsigned mp = (5 * doy + 2) / 153;
        unsigned d = doy - (153 * mp + 2) / 5 + 1;
        unsigned m = mp < 10 ? mp + 3 : mp - 9;
        long y = long(yoe) + era * 400 + (m <= 2);
        tm.year = int(y - 1900);
        tm.mon = int(m) - 1;
        tm.mday = int(d);
        tm.hour = int(secs / 3600);
        tm.min = int(secs / 60 % 60);
        tm.sec = int(secs % 60);
    }
    int years = tm.year - 80;
    if (years < 0) {
        *date = (1 << 5) | 1;
        *time = 0;
        return;
    }
    // The year field has seven bits: later years become 2107, with month, day and time kept.
    if (years > 127) years = 127;
    *date = uint16_t(tm.mday | ((tm.mon + 1) << 5) | (years << 9));
    *time = uint16_t((tm.sec / 2) | (tm.min << 5) | (tm.hour << 11));
}

// Looks at two bytes at most and passes on mblen's -1 for an invalid character.
int os_char_length(const char *s) {
    if (!*s) return 0;
    int n = mblen(s, 2);
    return n;
}
