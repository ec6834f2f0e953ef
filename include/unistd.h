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
_ZEP_END
#endif
