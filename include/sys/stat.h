/* sys/stat.h - file status and permission values. */
#ifndef _SYS_STAT_H
#define _SYS_STAT_H
#include <_zepdefs.h>

#ifndef _TIME_T_DEFINED
#define _TIME_T_DEFINED
typedef long time_t;
#endif

/* Mode bits of st_mode. */
#define S_IFMT 0xF000
#define S_IFDIR 0x4000
#define S_IFREG 0x8000
#define S_IFCHR 0x2000
#define S_IREAD 0x0100
#define S_IWRITE 0x0080
#define S_IEXEC 0x0040
#define S_ISDIR(m) (((m) & S_IFMT) == S_IFDIR)
#define S_ISREG(m) (((m) & S_IFMT) == S_IFREG)
#define S_ISCHR(m) (((m) & S_IFMT) == S_IFCHR)
#define S_ISFIFO(m) 0
#define S_ISLNK(m) 0
/* POSIX permission bits: the host records owner read and write only. */
#define S_IRUSR 0400
#define S_IWUSR 0200
#define S_IXUSR 0100
#define S_IRWXU 0700
#define S_IRGRP 0040
#define S_IWGRP 0020
#define S_IXGRP 0010
#define S_IRWXG 0070
#define S_IROTH 0004
#define S_IWOTH 0002
#define S_IXOTH 0001
#define S_IRWXO 0007

struct stat {
    unsigned short st_dev;    /* drive number, 0 for A */
    unsigned short st_ino;    /* always 0 */
    unsigned short st_mode;   /* S_IF* and S_I* bits */
    unsigned short st_nlink;  /* always 1 */
    unsigned short st_uid;    /* 0 */
    unsigned short st_gid;    /* 0 */
    unsigned short st_rdev;   /* same as st_dev */
    long st_size;             /* bytes */
    time_t st_atime;
    time_t st_mtime;
    time_t st_ctime;
};

_ZEP_BEGIN
int _stat(const char *path, struct stat *buf);
int _fstat(int handle, struct stat *buf);
int _chmod(const char *path, int permission);
int _umask(int permission);
/* POSIX names; permissions in POSIX form. */
int stat(const char *path, struct stat *buf);
int fstat(int handle, struct stat *buf);
int lstat(const char *path, struct stat *buf);   /* no links: as stat */
int fchmod(int handle, unsigned int mode);
int chmod(const char *path, unsigned int mode);
unsigned int umask(unsigned int mask);
int mkdir(const char *path, unsigned int mode);
_ZEP_END
#endif
