/* errno.h - the library's error numbers. */
#ifndef _ERRNO_H
#define _ERRNO_H
#include <_zepdefs.h>
_ZEP_BEGIN
int *_errno(void);
unsigned long *__doserrno(void);
_ZEP_END
#define errno (*_errno())
#define _doserrno (*__doserrno())

#define EDOM 1       /* argument outside the function's domain */
#define ERANGE 2     /* result out of range */
#define EBADMODE 3   /* invalid mode string */
#define EBADNAME 4   /* invalid file or DD name */
#define EBADBUFMODE 7
#define EERRSET 8    /* the stream is in the error state */
#define EISTEMPMEM 9 /* sharing violation; the file is open */
#define ENOTOPEN 10  /* the open failed; no such memory file */
#define EBUFMODE 11  /* the stream was already used */
#define EBADFILE 12  /* null or invalid stream */
#define ENOMEM 13    /* not enough memory */
#define EEXIST 16
#define ENOGEN 17    /* no unused temporary name is left */
#define ESEEKDEV 19
#define EBADPOS 20
#define EBADSEEK 22
#define ENOENT 23
#define EACCES 24
#define EMFILE 25
#define ENOCMD 26
#define EGETANDPUT 28
#define EPASTEOF 29
#define ENOTREAD 30
#define ETOOMANYUNGETC 31
#define EUNGETEOF 32
#define EPUTUNGET 33
#define ECHILD 34
#define EINTR 35
#define EINVAL 36
#define ENOTMEM 39
#define ENOTWRITE 40
#define EPUTANDGET 41
#define EBADF 43
#define EXDEV 44
#define ENOSPC 45
#define EMATH 46
#define EMODNAME 47
#define EMAXATTR 49
#define EREADERROR 51
#define EILSEQ 52
#define E2BIG 53
#define EOSERROR 60
#define ENAMETOOLONG 86
/* POSIX names: on the library's own numbers where one means the same, else
 * numbers of their own that strerror knows. */
#define ESPIPE ESEEKDEV
#define EAGAIN 54
#define EWOULDBLOCK EAGAIN
#define EPIPE 55
#define ENOTDIR 56
#define EISDIR 57
#define ENOTEMPTY 58
#define EPERM 59
#define EBUSY 61
#define ENOSYS 62
#define ENOTSUP 63
#define EOPNOTSUPP ENOTSUP
#define EIO 64
#define EFBIG 65
#define ENFILE 66
#define ENOTTY 67
#define ESRCH 68
#define EDEADLK 69
#define EDEADLOCK EDEADLK
#define ETIMEDOUT 87
#define EOVERFLOW 88
#define ELOOP 89
#define EROFS 90
#define EMLINK 91
#define ENXIO 92
#define ENODEV 93
#define ENOEXEC 94
#define EFAULT 95
#define ENOLCK 96
#define ETXTBSY 97
#define ECANCELED 83
#endif
