/* fnmatch.h - matching a name against a shell wild-card pattern. */
#ifndef _FNMATCH_H
#define _FNMATCH_H
#include <_zepdefs.h>

#define FNM_NOMATCH 1
#define FNM_NOESCAPE 0x01       /* a backslash is an ordinary character */
#define FNM_PATHNAME 0x02       /* "/" only matches "/" */
#define FNM_PERIOD 0x04         /* a leading "." only matches "." */
#define FNM_LEADING_DIR 0x08    /* the pattern may match a leading directory part */
#define FNM_CASEFOLD 0x10       /* letters match either case */

_ZEP_BEGIN
int fnmatch(const char *pattern, const char *name, int flags);
_ZEP_END
#endif
