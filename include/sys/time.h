/* sys/time.h - the POSIX time of day in microseconds. */
#ifndef _SYS_TIME_H
#define _SYS_TIME_H
#include <_zepdefs.h>
#include <sys/types.h>
#include <time.h>

struct timeval {
    time_t tv_sec;
    long tv_usec;
};
struct timezone {
    int tz_minuteswest;
    int tz_dsttime;
};
#define timerisset(t) ((t)->tv_sec || (t)->tv_usec)
#define timerclear(t) ((t)->tv_sec = (t)->tv_usec = 0)

_ZEP_BEGIN
/* The calendar time in millisecond steps; the zone argument, when given,
 * gets the library's zone (_timezone, _daylight). */
int gettimeofday(struct timeval *tv, void *zone);
/* Access and modification times in seconds (the host keeps two-second
 * steps); null sets both to now. */
int utimes(const char *path, const struct timeval times[2]);
_ZEP_END
#endif
