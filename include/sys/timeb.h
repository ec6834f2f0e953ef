/* sys/timeb.h - _ftime: the time with milliseconds and the zone. */
#ifndef _SYS_TIMEB_H
#define _SYS_TIMEB_H
#include <time.h>

struct _timeb {
    time_t time;                /* calendar time */
    unsigned short millitm;     /* milliseconds */
    short timezone;             /* minutes west of UTC */
    short dstflag;              /* the daylight flag of the local time */
};
#define timeb _timeb

_ZEP_BEGIN
void _ftime(struct _timeb *record);
_ZEP_END
#define ftime _ftime
#endif
