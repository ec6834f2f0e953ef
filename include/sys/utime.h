/* sys/utime.h - setting a file's modification time. */
#ifndef _SYS_UTIME_H
#define _SYS_UTIME_H
#include <_zepdefs.h>

#ifndef _TIME_T_DEFINED
#define _TIME_T_DEFINED
typedef long time_t;
#endif

struct utimbuf {
    time_t actime;    /* access time (not used: the host keeps the last write) */
    time_t modtime;   /* modification time */
};

_ZEP_BEGIN
int _utime(const char *path, struct utimbuf *times);
_ZEP_END
#endif
