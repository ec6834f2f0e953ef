/* time.h - calendar time, time zones, formatting and parsing of dates. */
#ifndef _TIME_H
#define _TIME_H
#include <_zepdefs.h>

#ifndef _TIME_T_DEFINED
#define _TIME_T_DEFINED
typedef long time_t;            /* seconds since 1970-01-01 00:00:00 UTC */
#endif
#ifndef _CLOCK_T_DEFINED
#define _CLOCK_T_DEFINED
typedef long clock_t;
#endif

#define CLOCKS_PER_SEC 1000
#define CLK_TCK CLOCKS_PER_SEC

struct tm {
    int tm_sec;                 /* 0-61 */
    int tm_min;                 /* 0-59 */
    int tm_hour;                /* 0-23 */
    int tm_mday;                /* 1-31 */
    int tm_mon;                 /* 0-11 */
    int tm_year;                /* years since 1900 */
    int tm_wday;                /* 0 = Sunday */
    int tm_yday;                /* 0-365 */
    int tm_isdst;               /* 0 standard, 1 first hour of daylight time,
                                   2 daylight time, 3 repeated hour (mktime),
                                   -1 the zone has no daylight time */
};

_ZEP_BEGIN
time_t time(time_t *t);
clock_t clock(void);
double difftime(time_t end, time_t start);
time_t mktime(struct tm *tm);
struct tm *gmtime(const time_t *t);
struct tm *localtime(const time_t *t);
char *asctime(const struct tm *tm);
char *ctime(const time_t *t);
size_t strftime(char *s, size_t max, const char *format, const struct tm *tm);
size_t wcsftime(wchar_t *wcs, size_t max, const wchar_t *format, const struct tm *tm);
char *strptime(const char *text, const char *format, struct tm *tm);

char *_strdate(char *buffer);   /* "mm/dd/yy", 9 bytes */
char *_strtime(char *buffer);   /* "hh:mm:ss", 9 bytes */
void _tzset(void);

extern long _timezone;          /* seconds west of UTC */
extern int _daylight;           /* 1 when the zone has daylight time */
extern char *_tzname[2];        /* standard and daylight names */

/* ---- POSIX and C99: audit ------------------------------------------------ */
#ifndef _TIMESPEC_DEFINED
#define _TIMESPEC_DEFINED
struct timespec {
    time_t tv_sec;
    long tv_nsec;
};
#endif
typedef int clockid_t;
#define CLOCK_REALTIME 0        /* the calendar clock, millisecond steps */
#define CLOCK_MONOTONIC 1       /* milliseconds since the system started */
#define CLOCK_PROCESS_CPUTIME_ID 2  /* the process's elapsed time, as clock() */
#define TIMER_ABSTIME 1
int clock_gettime(clockid_t clock, struct timespec *ts);
int clock_getres(clockid_t clock, struct timespec *ts);
int nanosleep(const struct timespec *request, struct timespec *remain);
struct tm *gmtime_r(const time_t *t, struct tm *result);
struct tm *localtime_r(const time_t *t, struct tm *result);
char *asctime_r(const struct tm *tm, char *buffer);   /* 26 bytes */
char *ctime_r(const time_t *t, char *buffer);         /* 26 bytes */
void tzset(void);
time_t timegm(struct tm *tm);   /* mktime for UTC: 1970 to 2038, else EOVERFLOW */
_ZEP_END

#endif
