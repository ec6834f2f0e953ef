/* io.h - low-level input and output on numbered file handles, and
 * file-system services. */
#ifndef _IO_H
#define _IO_H
#include <_zepdefs.h>

_ZEP_BEGIN
/* ---- handles: opening, reading, writing, positioning ------------------ */
int _open(const char *name, int flags, ...);
int _sopen(const char *name, int flags, int sharing, ...);
int _creat(const char *name, int permission);
int _read(int handle, void *buffer, unsigned int count);
int _write(int handle, const void *buffer, unsigned int count);
int _close(int handle);
long _lseek(int handle, long offset, int origin);
long _tell(int handle);
int __eof(int handle);
long _filelength(int handle);
int _chsize(int handle, long size);
int _dup(int handle);
int _dup2(int handle, int target);
int _setmode(int handle, int mode);
int _isatty(int handle);
/* POSIX and C99: audit: the name programs of the host use for _setmode. */
int setmode(int handle, int mode);

/* ---- file-system services --------------------------------------------- */
int _access(const char *path, int mode);
int _chmod(const char *path, int permission);
int _umask(int permission);
int _unlink(const char *path);
_ZEP_END

/* permission modes of _open, _sopen and _creat */
#ifndef S_IREAD
#define S_IREAD 0x0100
#define S_IWRITE 0x0080
#endif
#endif
