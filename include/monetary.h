/* monetary.h - monetary formatting. */
#ifndef _MONETARY_H
#define _MONETARY_H
#include <_zepdefs.h>
#include <sys/types.h>

/* strfmon returns a signed count because failure is reported as -1. */
_ZEP_BEGIN
ssize_t strfmon(char *s, size_t maxsize, const char *format, ...);
_ZEP_END
#endif
