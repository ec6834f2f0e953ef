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

/* POSIX and C99: audit */
/* The host has no links and no controlling terminals: these ask nothing. */
#define O_NOFOLLOW 0
#define O_NOCTTY 0
#define O_CLOEXEC O_NOINHERIT
#define F_DUPFD 0
#define F_GETFD 1
#define F_SETFD 2
#define F_GETFL 3
#define F_SETFL 4
#define FD_CLOEXEC 1
/* F_GETFD, F_GETFL (access mode and O_APPEND), F_SETFL (O_APPEND only),
 * F_DUPFD; the host cannot change a handle's inheritance afterwards, so
 * F_SETFD succeeds only when it asks for what the handle has. */
int fcntl(int handle, int command, ...);
_ZEP_END
#endif
