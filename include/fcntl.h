/* fcntl.h - open flags of _open and _sopen. */
#ifndef _FCNTL_H
#define _FCNTL_H

#define O_RDONLY 0x0004
#define O_WRONLY 0x0001
#define O_RDWR 0x0002
#define O_APPEND 0x0008
#define O_NOINHERIT 0x0080
#define O_CREAT 0x0100
#define O_TRUNC 0x0200
#define O_EXCL 0x0400
#define O_TEXT 0x4000
#define O_BINARY 0x8000
#define O_ACCMODE 0x0007

#include <_zepdefs.h>
_ZEP_BEGIN
/* POSIX names of _open and _creat; permissions in POSIX form. */
int open(const char *name, int flags, ...);
int creat(const char *name, unsigned int mode);
_ZEP_END
#endif
