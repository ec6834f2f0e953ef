// The host clock: time, clock, _ftime, _strdate, _strtime.
#include <stddef.h>
#include <sys/timeb.h>
#include "runtime/crt.h"
#include "runtime/guard.h"
#include "time/timecore.h"

static_assert(sizeof(time_t) == 4);
static_assert(offsetof(struct _timeb, millitm) == 4);
static_assert(offsetof(struct _timeb, dstflag) == 8);

namespace {

using crt_time::put_digits;

// Every failed host call of the clock functions: errno 60 and the host code.
bool host_ok(APIRET rc) {
    if (rc == 0) return true;
    _crt_set_host_error(rc);
    return false;
}

// The host's local date and time.
bool read_clock(HostDateTime &dt) { return host_ok(DosGetDateTime(&dt)); }

// Calendar time of a host clock reading; tm keeps the flag mktime left.
time_t clock_to_time(const HostDateTime &dt, struct tm &tm) {
    tm.tm_sec = dt.seconds;
    tm.tm_min = dt.minutes;
    tm.tm_hour = dt.hours;
    tm.tm_mday = dt.day;
    tm.tm_mon = dt.month - 1;
    tm.tm_year = dt.year - 1900;
    tm.tm_wday = 0;
    tm.tm_yday = 0;
    tm.tm_isdst = 4;  // a clock reading: the repeated hour counts as daylight time
    if (dt.year < 1970 || dt.year > 2037) return -1;
    return crt_time::make_time(&tm, CurrentTod);
}

// "aa?bb?cc" of three two-digit numbers into a 9-byte buffer.
char *three_pairs(char *buffer, int a, int b, int c, char sep) {
    char *p = put_digits(buffer, uint32_t(a), 2);
    *p++ = sep;
    p = put_digits(p, uint32_t(b), 2);
    *p++ = sep;
    p = put_digits(p, uint32_t(c), 2);
    *p = 0;
    return buffer;
}

}  // namespace

extern "C" {

/* time */
time_t time(time_t *t) {
    CrtGuard guard;
    HostDateTime dt;
    struct tm tm;
    time_t now = read_clock(dt) ? clock_to_time(dt, tm) : -1;
    if (t) *t = now;
    return now;
}

/* clock */
clock_t clock(void) {
    CrtGuard guard;
    uint32_t ms = 0;
    if (!host_ok(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms))) return -1;
    return clock_t(ms - _crt_globals.start_ms);
}

/* _ftime */
void _ftime(struct _timeb *r) {
    CrtGuard guard;
    if (!r) return;
    HostDateTime dt;
    struct tm tm;
    tm.tm_isdst = 0;
    bool ok = read_clock(dt);
    r->time = ok ? clock_to_time(dt, tm) : -1;
    r->millitm = ok ? uint16_t(dt.hundredths * 10) : 0;
    r->timezone = short(_timezone / 60);
    r->dstflag = short(ok ? tm.tm_isdst : 0);
}

/* _strdate */
char *_strdate(char *buffer) {
    CrtGuard guard;
    HostDateTime dt;
    if (!buffer || !read_clock(dt)) return buffer;
    return three_pairs(buffer, dt.month, dt.day, dt.year % 100, '/');
}

/* _strtime */
char *_strtime(char *buffer) {
    CrtGuard guard;
    HostDateTime dt;
    if (!buffer || !read_clock(dt)) return buffer;
    return three_pairs(buffer, dt.hours, dt.minutes, dt.seconds, ':');
}

}  // extern "C"
