/* utime.h - the POSIX name of the time-stamp function. */
#ifndef _UTIME_H
#define _UTIME_H
#include <sys/utime.h>
_ZEP_BEGIN
int utime(const char *path, struct utimbuf *times);
_ZEP_END
#endif
