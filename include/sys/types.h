/* sys/types.h - the POSIX scalar types (ILP32). */
#ifndef _SYS_TYPES_H
#define _SYS_TYPES_H
#include <_zepdefs.h>
#ifndef _TIME_T_DEFINED
#define _TIME_T_DEFINED
/* Defines scalar types; the guards around time_t, ssize_t and off_t let other headers define them
   too without a clash. */
typedef long time_t;
#endif
#ifndef _SSIZE_T_DEFINED
#define _SSIZE_T_DEFINED
typedef int ssize_t;
#endif
#ifndef _OFF_T_DEFINED
#define _OFF_T_DEFINED
/* Signed 32-bit, so offsets end at 2147483647. */
typedef long off_t;
#endif
typedef int pid_t;
typedef unsigned int mode_t;
typedef unsigned short dev_t;
typedef unsigned short ino_t;
typedef unsigned short nlink_t;
typedef unsigned short uid_t;
typedef unsigned short gid_t;
#endif
