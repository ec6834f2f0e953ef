/* unistd.h - the POSIX names of the handle, directory and process
 * functions (the library's own are in io.h, direct.h and process.h). */
#ifndef _UNISTD_H
#define _UNISTD_H
#include <_zepdefs.h>
#include <sys/types.h>

#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#define F_OK 0
#define X_OK 1   /* taken as a test of existence: the host has no execute right */
#define W_OK 2
#define R_OK 4
#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

/* sysconf names */
#define _SC_CLK_TCK 2
#define _SC_OPEN_MAX 4
#define _SC_PAGESIZE 30
#define _SC_PAGE_SIZE _SC_PAGESIZE
#define _SC_LINE_MAX 43
#define _SC_NPROCESSORS_CONF 83
#define _SC_NPROCESSORS_ONLN 84
#define _SC_PATH_MAX 200
/* pathconf names */
#define _PC_LINK_MAX 0
#define _PC_NAME_MAX 3
#define _PC_PATH_MAX 4
#define _PC_PIPE_BUF 5

_ZEP_BEGIN
ssize_t read(int handle, void *buffer, size_t count);
ssize_t write(int handle, const void *buffer, size_t count);
int close(int handle);
off_t lseek(int handle, off_t offset, int origin);
int dup(int handle);
int dup2(int handle, int target);
int isatty(int handle);
int access(const char *path, int mode);
int unlink(const char *path);
char *getcwd(char *buffer, size_t size);
int chdir(const char *path);
int rmdir(const char *path);
pid_t getpid(void);
pid_t getppid(void);

/* POSIX and C99: audit */
extern char *optarg;
extern int optind, opterr, optopt;
int getopt(int argc, char *const argv[], const char *optstring);
unsigned int sleep(unsigned int seconds);
int usleep(unsigned int microseconds);
int ftruncate(int handle, off_t size);
int fsync(int handle);
int getpagesize(void);
long sysconf(int name);
/* The host keeps no owners: every file is owner 0's, and so is the process. */
int chown(const char *path, uid_t uid, gid_t gid);
int lchown(const char *path, uid_t uid, gid_t gid);
int fchown(int handle, uid_t uid, gid_t gid);
uid_t getuid(void);
uid_t geteuid(void);
gid_t getgid(void);
gid_t getegid(void);
extern char **environ;
/* No links on the host: readlink is EINVAL, link and symlink EPERM. */
ssize_t readlink(const char *path, char *buffer, size_t size);
int link(const char *from, const char *to);
int symlink(const char *target, const char *name);
int truncate(const char *path, off_t size);
int gethostname(char *name, size_t size);
long pathconf(const char *path, int name);
long fpathconf(int handle, int name);
_ZEP_END
#endif
