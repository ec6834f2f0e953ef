// The POSIX names of the handle functions, for portable programs: open,
// creat, read, write, close, lseek, dup, dup2, isatty, fileno, fdopen.
// Each is the library's own function under the other name; permissions in
// POSIX form (0644, ...) keep only what the host records: read and write.
#include <fcntl.h>
#include <io.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>

namespace {
// Owner read and write are the host's S_IREAD and S_IWRITE bits.
int host_permission(unsigned mode) { return int(mode & (S_IREAD | S_IWRITE)); }
}

extern "C" {

/* open */
int open(const char *name, int flags, ...) {
    unsigned mode = 0;
    if (flags & O_CREAT) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, unsigned);
        va_end(ap);
    }
    return _open(name, flags, host_permission(mode));
}

/* creat */
int creat(const char *name, unsigned mode) { return _creat(name, host_permission(mode)); }

/* read */
int read(int handle, void *buffer, unsigned count) { return _read(handle, buffer, count); }

/* write */
int write(int handle, const void *buffer, unsigned count) { return _write(handle, buffer, count); }

/* close */
int close(int handle) { return _close(handle); }

/* lseek */
long lseek(int handle, long offset, int origin) { return _lseek(handle, offset, origin); }

/* dup */
int dup(int handle) { return _dup(handle); }

/* dup2 */
int dup2(int handle, int target) { return _dup2(handle, target) == 0 ? target : -1; }

/* isatty */
int isatty(int handle) { return _isatty(handle); }

/* fileno */
int fileno(FILE *stream) { return _fileno(stream); }

/* fdopen */
FILE *fdopen(int handle, const char *mode) { return _fdopen(handle, mode); }

}  // extern "C"
