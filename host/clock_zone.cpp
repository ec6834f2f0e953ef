// The host's time zone.  The host clock runs in local time under the zone
// that "TZ" describes in the host's syntax:
//
//   std offset [dst [,sm,sw,sd,st,em,ew,ed,et,shift]]
//
// This file decodes that syntax, computes local time from it and, at
// start-up, gives a process that has no host-syntax "TZ" one converted
// from the Linux zone (clock_linux.cpp).
#include "clock_zone.h"
#include "host_internal.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Turns zone text into a HostZone and applies that to a UTC second count, working in whole days
// from 1970-01-01. local_time first takes standard time, then places both switch days in the year
// by rule_yday and adds the shift if the moment lies between them. The only mutable state kept
// here is g_machine_tz: prepare_time_zone fills it, and clock_tz falls back on it when the
// environment has no "TZ", so the preparation has to come first.
extern char **environ;

namespace zh {

int64_t days_from_civil(int64_t y, int m, int d) {
    // Years are counted from March, so a leap day comes last and the month lengths fit one linear
    // formula. 1970-01-01 becomes year 1969, day 306, and the final subtraction of 719468 gives 0.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

namespace {

const int16_t kCum[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool digit(char c) { return c >= '0' && c <= '9'; }

// ---- host syntax -------------------------------------------------------------

bool host_number(const char *&p, int32_t &v) {
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    if (!digit(*p)) return false;
    int64_t n = 0;
    while (digit(*p)) {
        n = n * 10 + (*p++ - '0');
        // The cap prevents overflow while the remaining digits are still consumed; v stays
        // untouched when there are no digits.
        if (n > 99999) n = 99999;
    }
    v = int32_t(neg ? -n : n);
    return true;
}

bool rule_valid(const int32_t v[9]) {
    for (int i = 0; i < 2; ++i) {
        int32_t m = v[4 * i], w = v[4 * i + 1], d = v[4 * i + 2];
        if (m < 1 || m > 12 || w < -4 || w > 4) return false;
        // Week 0 means a fixed day of the month, 1-31; otherwise the day is a weekday, 0-6 from
        // Sunday. Times and shift are not checked.
        if (w == 0 ? (d < 1 || d > 31) : (d < 0 || d > 6)) return false;
    }
    return true;
}

void default_rule(HostZone &z) {
    z.start_month = 4; z.start_week = 1; z.start_day = 0; z.start_time = 3600;
    z.end_month = 10; z.end_week = -1; z.end_day = 0; z.end_time = 7200;
    z.shift = 3600;
}

// ---- days ----------------------------------------------------------------------

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

void civil_from_days(int64_t z, int32_t &y, int32_t &m, int32_t &d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so the last day of a leap year does not
    // spill into the next year.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int32_t(doy - (153 * mp + 2) / 5 + 1);
    m = int32_t(mp < 10 ? mp + 3 : mp - 9);
    y = int32_t(yoe + era * 400 + (m <= 2));
}

inline int weekday(int64_t days) { return int(((days % 7) + 11) % 7); }  // 1970-01-01 a Thursday

int rule_yday(int month, int week, int day, bool lp, int64_t jan1) {
    int first = kCum[month - 1] + (lp && month >= 3);
    if (week == 0) return first + day - 1;
    // Finds the month's first Sunday, then adds weeks and days. April 2024 begins on a Monday at
    // index 91, so week 1, day 0 gives 97, April 7.
    if (week > 0) return first + (7 - weekday(jan1 + first)) % 7 + 7 * (week - 1) + day;
    int last = kCum[month] + (lp && month >= 2) - 1;
    // Negative weeks count back from the month's last Sunday, which is week -1.
    return last - weekday(jan1 + last) + 7 * (week + 1) + day;
}

}  // namespace

void parse_host_tz(const char *tz, HostZone &z, bool *strict) {
    bool ok = true;
    z.west = 18000;
    z.daylight = true;
    default_rule(z);
    if (!tz || !*tz) {
        if (strict) *strict = false;
        return;
    }
    if (strlen(tz) < 3) {
        if (strict) *strict = false;
        return;
    }
    const char *p = tz + 3;
    z.west = 0;
    z.daylight = false;
    if (*p) {
        int32_t h = 0, m = 0, s = 0;
        ok = host_number(p, h);
        if (*p == ':') {
            ++p;
            ok = host_number(p, m) && ok;
            if (*p == ':') {
                ++p;
                ok = host_number(p, s) && ok;
            }
        }
        // Seconds round to the nearest minute: 5:00:30 gives 18060.
        z.west = (h * 60 + m + (s + 30) / 60) * 60;
        if (z.west < -86400 || z.west > 86400) z.west = 18000;
        if (*p) {
            z.daylight = true;
            for (int i = 0; i < 3 && *p; ++i) ++p;
            if (*p) {
                // Collected apart from z, so a rule that fails halfway leaves the default rule
                // whole.
                int32_t v[9];
                bool rule = true;
                for (int i = 0; i < 9 && rule; ++i) {
                    rule = *p == ',';
                    if (!rule) break;
                    ++p;
                    while (*p == ' ' || *p == '\t') ++p;
                    rule = host_number(p, v[i]);
                }
                rule = rule && *p == 0 && rule_valid(v);
                if (rule) {
                    z.start_month = v[0]; z.start_week = v[1]; z.start_day = v[2]; z.start_time = v[3];
                    z.end_month = v[4]; z.end_week = v[5]; z.end_day = v[6]; z.end_time = v[7];
                    z.shift = v[8];
                }
                ok = ok && rule;
            }
        }
    }
    if (strict) *strict = ok;
}

void local_time(int64_t utc, const HostZone &z, LocalTime &out) {
    int64_t std = utc - z.west;
    // Rounds down before 1970 too: -1 gives day -1 and second 86399.
    int64_t days = std >= 0 ? std / 86400 : (std - 86399) / 86400;
    int32_t secs = int32_t(std - days * 86400);
    int32_t y, m, d;
    civil_from_days(days, y, m, d);
    out.dst = false;
    if (z.daylight && z.shift != 0) {
        bool lp = leap(y);
        int64_t jan1 = days_from_civil(y, 1, 1);
        int yday = int(days - jan1);
        int a = rule_yday(z.start_month, z.start_week, z.start_day, lp, jan1);
        int b = rule_yday(z.end_month, z.end_week, z.end_day, lp, jan1);
        int32_t ts = z.start_time, te = z.end_time, h = z.shift;
        // An end earlier in the year than the start means daylight time spans New Year. The switch
        // days themselves are decided below by the time of day.
        bool on = b >= a ? (yday > a && yday < b) : (yday > a || yday < b);
        // The end time is in daylight time but secs is standard, hence te - h: 7200 with a shift
        // of 3600 ends at standard second 3600.
        on = on || (yday == a && secs >= ts) || (yday == b && secs < te - h);
        if (on) {
            out.dst = true;
            std += h;
            // The shift can cross midnight, so the date is worked out again.
            days = std >= 0 ? std / 86400 : (std - 86399) / 86400;
            secs = int32_t(std - days * 86400);
            civil_from_days(days, y, m, d);
        }
    }
    out.year = y;
    out.month = m;
    out.day = d;
    out.hours = secs / 3600;
    out.minutes = secs / 60 % 60;
    out.seconds = secs % 60;
    out.weekday = weekday(days);
}

namespace {
char g_machine_tz[96] = "UTC0";
}

// A process started with an empty environment keeps it empty: the clock
// then follows the machine's zone without a "TZ" entry.
void prepare_time_zone() {
    const char *tz = env_value("TZ");
    bool strict = false;
    HostZone z;
    if (tz) parse_host_tz(tz, z, &strict);
    // Well-formed host syntax is left as it stands; without a "TZ", strict is still false and the
    // conversion runs.
    if (strict) return;
    linux_zone_to_host(tz, g_machine_tz, sizeof g_machine_tz);
    if (tz || (environ && environ[0])) env_set("TZ", g_machine_tz);
}

const char *clock_tz() {
    const char *tz = env_value("TZ");
    return tz ? tz : g_machine_tz;
}

}  // namespace zh
