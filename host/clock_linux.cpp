// The Linux zone in the host's "TZ" syntax: a POSIX rule, given in "TZ"
// or found at the end of a zone file, with names cut to three characters.
// A rule the host syntax cannot express (weekday rules other than Sunday,
// day numbers counting 29 February, transition times outside the day, no
// shift) becomes the standard offset without daylight time.
#include "clock_zone.h"
#include "host_internal.h"
#include "raw_calls.h"
#include "text_out.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace zh {

namespace {

const int16_t kCum[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool digit(char c) { return c >= '0' && c <= '9'; }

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
    TextOut t(p, size_t(end - p));
    t.put(sign).put_uint(a / 3600);
    if (a % 3600) t.put(":").put(sign).put_uint(a / 60 % 60);
    if (a % 60) t.put(":").put(sign).put_uint(a % 60);
    size_t n = t.length();
    if (n > 0 && n < size_t(end - p)) p += n;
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
    TextOut t(p, size_t(end - p));
    t.put(z.dst_name, 3);
    const int32_t fields[] = {sm, sw, sd, start.time, em, ew, ed, finish.time, shift};
    for (int32_t v : fields) t.put(",").put_int(v);
}

// The POSIX rule at the end of a zone file (version 2 and later), or false.
bool zone_file_rule(const char *path, char *out, size_t cb) {
    int fd = raw_open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    static char buf[1 << 17];
    ssize_t n = raw_read(fd, buf, sizeof buf - 1);
    raw_close(fd);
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
        TextOut(path, cb).put(name);
    } else {
        const char *dir = getenv("TZDIR");
        TextOut(path, cb).put(dir && *dir ? dir : "/usr/share/zoneinfo").put("/").put(name);
    }
    return strstr(name, "..") == nullptr;
}

}  // namespace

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
        TextOut(out, cb).put("UTC0");
        return;
    }
    posix_to_host(z, out, cb);
}

}  // namespace zh
