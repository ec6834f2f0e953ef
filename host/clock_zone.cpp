// The host's time zone.  The host clock runs in local time under the zone
// that "TZ" describes in the host's syntax:
//
//   std offset [dst [,sm,sw,sd,st,em,ew,ed,et,shift]]
//
// At start-up a process that Linux gave no "TZ" (or one in Linux form: a
// POSIX rule or a zone file name) gets one converted from the Linux zone:
// the POSIX rule at the end of the zone file, with names cut to three
// characters.  A rule the host syntax cannot express (weekday rules other
// than Sunday, Julian days in leap years, transition times outside the
// day) becomes the standard offset without daylight time.
#include "clock_zone.h"
#include "host_internal.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char **environ;

namespace zh {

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
        if (n > 99999) n = 99999;
    }
    v = int32_t(neg ? -n : n);
    return true;
}

bool rule_valid(const int32_t v[9]) {
    for (int i = 0; i < 2; ++i) {
        int32_t m = v[4 * i], w = v[4 * i + 1], d = v[4 * i + 2];
        if (m < 1 || m > 12 || w < -4 || w > 4) return false;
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

// Days from 1970-01-01 to the date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, int m, int d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int32_t &y, int32_t &m, int32_t &d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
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
    if (week > 0) return first + (7 - weekday(jan1 + first)) % 7 + 7 * (week - 1) + day;
    int last = kCum[month] + (lp && month >= 2) - 1;
    return last - weekday(jan1 + last) + 7 * (week + 1) + day;
}

// ---- POSIX rules -----------------------------------------------------------------

struct PosixRule {
    char kind;      // 'M', 'J' or 'n'
    int m, w, d;    // M rules
    int n;          // J and n rules
    int32_t time;   // seconds of local time
};

struct PosixZone {
    char std_name[4], dst_name[4];
    int32_t std_west, dst_west;
    bool has_dst, has_rule;
    PosixRule start, end;
};

bool posix_name(const char *&p, char out[4]) {
    const char *s = p;
    size_t n = 0;
    if (*p == '<') {
        s = ++p;
        while (*p && *p != '>') ++p;
        if (*p != '>') return false;
        n = size_t(p - s);
        ++p;
    } else {
        while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) ++p;
        n = size_t(p - s);
    }
    if (n < 3) return false;
    memcpy(out, s, 3);
    out[3] = 0;
    return true;
}

// [+-]hh[:mm[:ss]] in seconds.
bool posix_offset(const char *&p, int32_t &secs, int max_hours) {
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    int32_t part[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*p != ':') break;
            ++p;
        }
        if (!digit(*p)) return false;
        int32_t v = 0;
        while (digit(*p) && v < 1000) v = v * 10 + (*p++ - '0');
        part[i] = v;
    }
    if (part[0] > max_hours || part[1] > 59 || part[2] > 59) return false;
    secs = part[0] * 3600 + part[1] * 60 + part[2];
    if (neg) secs = -secs;
    return true;
}

bool posix_small(const char *&p, int &v) {
    if (!digit(*p)) return false;
    v = 0;
    while (digit(*p) && v < 1000) v = v * 10 + (*p++ - '0');
    return true;
}

bool posix_rule(const char *&p, PosixRule &r) {
    if (*p == 'M') {
        ++p;
        r.kind = 'M';
        if (!posix_small(p, r.m) || *p++ != '.' || !posix_small(p, r.w) || *p++ != '.' ||
            !posix_small(p, r.d))
            return false;
        if (r.m < 1 || r.m > 12 || r.w < 1 || r.w > 5 || r.d > 6) return false;
    } else {
        r.kind = 'n';
        if (*p == 'J') {
            r.kind = 'J';
            ++p;
        }
        if (!posix_small(p, r.n)) return false;
        if (r.kind == 'J' ? (r.n < 1 || r.n > 365) : r.n > 365) return false;
    }
    r.time = 7200;
    if (*p == '/') {
        ++p;
        if (!posix_offset(p, r.time, 167)) return false;
    }
    return true;
}

bool parse_posix(const char *p, PosixZone &z) {
    if (!posix_name(p, z.std_name) || !posix_offset(p, z.std_west, 24)) return false;
    z.has_dst = z.has_rule = false;
    if (!*p) return true;
    if (!posix_name(p, z.dst_name)) return false;
    z.has_dst = true;
    z.dst_west = z.std_west - 3600;
    if (*p && *p != ',' && !posix_offset(p, z.dst_west, 24)) return false;
    if (!*p) return true;
    if (*p++ != ',' || !posix_rule(p, z.start) || *p++ != ',' || !posix_rule(p, z.end)) return false;
    z.has_rule = true;
    return *p == 0;
}

// A POSIX rule day as month, week (-1 last) and day; false when the host
// rule cannot say the same in every year.
bool host_rule(const PosixRule &r, int32_t &m, int32_t &w, int32_t &d) {
    if (r.kind == 'M') {
        if (r.d != 0) return false;
        m = r.m;
        w = r.w == 5 ? -1 : r.w;
        d = 0;
        return true;
    }
    // Julian day 1-365 without 29 February, or 0-365 counting it (the same
    // dates only before 29 February).
    int yday = r.kind == 'J' ? r.n - 1 : r.n;
    if (r.kind == 'n' && yday >= 59) return false;
    m = 1;
    while (m < 12 && yday >= kCum[m]) ++m;
    w = 0;
    d = yday - kCum[m - 1] + 1;
    return true;
}

// hours[:minutes[:seconds]] west with the sign on every part.
void put_offset(char *&p, char *end, int32_t west) {
    const char *sign = west < 0 ? "-" : "";
    uint32_t a = uint32_t(west < 0 ? -west : west);
    int n;
    if (a % 60)
        n = snprintf(p, size_t(end - p), "%s%u:%s%u:%s%u", sign, a / 3600, sign, a / 60 % 60, sign, a % 60);
    else if (a % 3600)
        n = snprintf(p, size_t(end - p), "%s%u:%s%u", sign, a / 3600, sign, a / 60 % 60);
    else
        n = snprintf(p, size_t(end - p), "%s%u", sign, a / 3600);
    if (n > 0 && n < end - p) p += n;
}

void posix_to_host(const PosixZone &z, char *out, uint32_t cb) {
    char *p = out, *end = out + cb;
    memcpy(p, z.std_name, 3);
    p += 3;
    put_offset(p, end, z.std_west);
    *p = 0;
    if (!z.has_dst) return;
    PosixRule start = z.start, finish = z.end;
    if (!z.has_rule) {  // the customary default: second Sunday of March, first of November
        start = {'M', 3, 2, 0, 0, 7200};
        finish = {'M', 11, 1, 0, 0, 7200};
    }
    int32_t sm, sw, sd, em, ew, ed;
    int32_t shift = z.std_west - z.dst_west;
    if (!host_rule(start, sm, sw, sd) || !host_rule(finish, em, ew, ed) || shift == 0 ||
        start.time < 0 || start.time >= 86400 || finish.time < 0 || finish.time >= 86400)
        return;  // not expressible: standard time only
    snprintf(p, size_t(end - p), "%.3s,%d,%d,%d,%d,%d,%d,%d,%d,%d", z.dst_name, sm, sw, sd,
             int(start.time), em, ew, ed, int(finish.time), int(shift));
}

// The POSIX rule at the end of a zone file (version 2 and later), or false.
bool zone_file_rule(const char *path, char *out, size_t cb) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    static char buf[1 << 17];
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n < 44 || memcmp(buf, "TZif", 4) != 0 || buf[4] < '2') return false;
    if (buf[n - 1] != '\n') return false;
    ssize_t i = n - 2;
    while (i >= 0 && buf[i] != '\n') --i;
    if (i < 0) return false;
    size_t len = size_t(n - 2 - i);
    if (len == 0 || len >= cb) return false;
    memcpy(out, buf + i + 1, len);
    out[len] = 0;
    return true;
}

bool zone_file_for(const char *name, char *path, size_t cb) {
    if (*name == ':') ++name;
    if (!*name) name = "UTC";
    if (*name == '/') {
        snprintf(path, cb, "%s", name);
    } else {
        const char *dir = getenv("TZDIR");
        snprintf(path, cb, "%s/%s", dir && *dir ? dir : "/usr/share/zoneinfo", name);
    }
    return strstr(name, "..") == nullptr;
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
        z.west = (h * 60 + m + (s + 30) / 60) * 60;
        if (z.west < -86400 || z.west > 86400) z.west = 18000;
        if (*p) {
            z.daylight = true;
            for (int i = 0; i < 3 && *p; ++i) ++p;
            if (*p) {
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

void linux_zone_to_host(const char *linux_tz, char *out, uint32_t cb) {
    char rule[256], path[512];
    PosixZone z;
    const char *posix = nullptr;
    if (linux_tz && *linux_tz != ':' && parse_posix(linux_tz, z)) {
        posix = linux_tz;
    } else {
        const char *file = "/etc/localtime";
        if (linux_tz) file = zone_file_for(linux_tz, path, sizeof path) ? path : nullptr;
        if (file && zone_file_rule(file, rule, sizeof rule)) posix = rule;
    }
    if (!posix || !parse_posix(posix, z)) {
        snprintf(out, cb, "UTC0");
        return;
    }
    posix_to_host(z, out, cb);
}

void local_time(int64_t utc, const HostZone &z, LocalTime &out) {
    int64_t std = utc - z.west;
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
        bool on = b >= a ? (yday > a && yday < b) : (yday > a || yday < b);
        on = on || (yday == a && secs >= ts) || (yday == b && secs < te - h);
        if (on) {
            out.dst = true;
            std += h;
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
    const char *tz = getenv("TZ");
    bool strict = false;
    HostZone z;
    if (tz) parse_host_tz(tz, z, &strict);
    if (strict) return;
    linux_zone_to_host(tz, g_machine_tz, sizeof g_machine_tz);
    if (tz || (environ && environ[0])) setenv("TZ", g_machine_tz, 1);
}

const char *clock_tz() {
    const char *tz = getenv("TZ");
    return tz ? tz : g_machine_tz;
}

}  // namespace zh
