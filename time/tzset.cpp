// The environment time-zone object and _tzset, which fills it from "TZ".
//
// "TZ" is  std offset [dst [,sm,sw,sd,st,em,ew,ed,et,shift]]  where std and
// dst are three characters, offset is hours[:minutes[:seconds]] west of UTC
// (each part with its own sign), and the nine rule numbers are the start and
// end month, week (negative from the month's end), day and time, then the
// shift in seconds.
#include <stdlib.h>
#include <string.h>
#include "runtime/guard.h"
#include "time/timecore.h"

namespace {

char g_std_name[4] = "EST";
char g_dst_name[4] = "EDT";

void no_init(LocaleObject *) {}

struct Cursor {
    const char *p;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Optional sign and decimal digits; the value saturates instead of
// overflowing.  False when there is no digit.
bool read_number(Cursor &c, int32_t &value) {
    bool neg = false;
    if (*c.p == '+' || *c.p == '-') neg = *c.p++ == '-';
    if (!is_digit(*c.p)) return false;
    int64_t v = 0;
    while (is_digit(*c.p)) {
        v = v * 10 + (*c.p++ - '0');
        if (v > 99999) v = 99999;
    }
    value = int32_t(neg ? -v : v);
    return true;
}

// hours[:minutes[:seconds]]; a missing number counts as 0.
void read_offset(Cursor &c, int32_t &minutes_west, long &seconds_west) {
    int32_t h = 0, m = 0, s = 0;
    read_number(c, h);
    if (*c.p == ':') {
        ++c.p;
        read_number(c, m);
        if (*c.p == ':') {
            ++c.p;
            read_number(c, s);
        }
    }
    minutes_west = h * 60 + m + (s + 30) / 60;
    seconds_west = long(h) * 3600 + long(m) * 60 + s;
}

bool rule_fields_valid(const int32_t v[9]) {
    for (int i = 0; i < 2; ++i) {
        int32_t month = v[4 * i], week = v[4 * i + 1], day = v[4 * i + 2];
        if (month < 1 || month > 12 || week < -4 || week > 4) return false;
        if (week == 0 ? (day < 1 || day > 31) : (day < 0 || day > 6)) return false;
    }
    return true;
}

// ",n" nine times with optional blanks before each number and nothing after.
void read_rule(Cursor c, TodCategory &tod) {
    int32_t v[9];
    for (int i = 0; i < 9; ++i) {
        if (*c.p != ',') return;
        ++c.p;
        while (*c.p == ' ' || *c.p == '\t') ++c.p;
        if (!read_number(c, v[i])) return;
    }
    if (*c.p != 0 || !rule_fields_valid(v)) return;
    tod.dst_start_month = v[0];
    tod.dst_start_week = v[1];
    tod.dst_start_day = v[2];
    tod.dst_start_time = v[3];
    tod.dst_end_month = v[4];
    tod.dst_end_week = v[5];
    tod.dst_end_day = v[6];
    tod.dst_end_time = v[7];
    tod.dst_shift = v[8];
}

void no_daylight(TodCategory &tod) {
    g_dst_name[0] = 0;
    _daylight = 0;
    _tzname[1] = g_dst_name;
}

void tzset_from(const char *tz) {
    TodCategory &tod = crt_time::env_tod;
    CurrentTod = &tod;
    _tzname[0] = g_std_name;
    _tzname[1] = g_dst_name;
    if (!tz || !*tz) {
        memcpy(g_std_name, "EST", 4);
        memcpy(g_dst_name, "EDT", 4);
        tod.tz_minutes_west = 300;
        _timezone = 18000;
        _daylight = 1;
        return;
    }
    if (strlen(tz) < 3) return;
    memcpy(g_std_name, tz, 3);
    g_std_name[3] = 0;
    Cursor c{tz + 3};
    if (!*c.p) {
        tod.tz_minutes_west = 0;
        _timezone = 0;
        no_daylight(tod);
        return;
    }
    read_offset(c, tod.tz_minutes_west, _timezone);
    if (!*c.p) {
        no_daylight(tod);
        return;
    }
    size_t n = 0;
    while (n < 3 && c.p[n]) {
        g_dst_name[n] = c.p[n];
        ++n;
    }
    g_dst_name[n] = 0;
    c.p += n;
    _daylight = 1;
    if (*c.p) read_rule(c, tod);
}

}  // namespace

namespace crt_time {

constinit TodCategory env_tod = _loc_c_tod(no_init, g_std_name, g_dst_name);

}  // namespace crt_time

extern "C" {

/* _tzset */
void _tzset(void) {
    CrtGuard guard;
    tzset_from(getenv("TZ"));
}

}  // extern "C"
