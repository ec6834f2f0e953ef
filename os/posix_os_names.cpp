// The POSIX names of the file-system and process functions, for portable
// programs: access, chmod, umask, unlink, getcwd, chdir, mkdir, rmdir,
// stat, utime, getpid, putenv.  Each is the library's own function
// under the other name; permissions in POSIX form (0644, ...) keep only
// what the host records: read and write.
#include <direct.h>
#include <io.h>
#include <process.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/utime.h>

namespace {
int host_permission(unsigned mode) {
    // Readable always; writable when anybody may write.
    return S_IREAD | ((mode & 0222) ? S_IWRITE : 0);
}
}

extern "C" {

/* access */
int access(const char *path, int mode) { return _access(path, mode & 6); }

/* chmod */
int chmod(const char *path, unsigned mode) { return _chmod(path, host_permission(mode)); }

/* umask */
unsigned umask(unsigned mask) {
    // The host's mask forbids write when S_IWRITE is in it.
    int old = _umask((mask & 0222) ? S_IWRITE : 0);
    return (old & S_IWRITE) ? 0222u : 0u;
}

/* unlink */
int unlink(const char *path) { return _unlink(path); }

/* getcwd */
char *getcwd(char *buffer, size_t size) { return _getcwd(buffer, size > 0x7FFFFFFF ? 0x7FFFFFFF : int(size)); }

/* chdir */
int chdir(const char *path) { return _chdir(path); }

/* mkdir */
int mkdir(const char *path, unsigned mode) { return _mkdir(path); }

/* rmdir */
int rmdir(const char *path) { return _rmdir(path); }

/* stat */
int stat(const char *path, struct stat *buf) { return _stat(path, buf); }

/* fstat */
int fstat(int handle, struct stat *buf) { return _fstat(handle, buf); }

/* utime */
int utime(const char *path, struct utimbuf *times) { return _utime(path, times); }

/* getpid */
int getpid(void) { return _getpid(); }

/* putenv */
int putenv(const char *entry) { return _putenv(entry); }

}  // extern "C"
