/* sys/utsname.h - the name and version of the system. */
#ifndef _SYS_UTSNAME_H
#define _SYS_UTSNAME_H
#include <_zepdefs.h>
struct utsname {
    char sysname[65];           /* "ZEP" */
    char nodename[65];          /* the HOSTNAME variable, else "localhost" */
    char release[65];           /* major.minor of the host */
    char version[65];           /* the host's revision */
    char machine[65];           /* "i386" */
};
_ZEP_BEGIN
int uname(struct utsname *name);
_ZEP_END
#endif
