// System calls made straight through syscall() on the paths every process
// runs (start-up, the standard handles' types).  The C library's wrappers
// for these live in pages of their own, far from the ones any program
// touches; the kernel maps a library's pages 64 KiB at a time, so one call
// through them at start-up would make that much of the C library resident
// in every program.  Results as from the wrappers: -1 and errno on failure.
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace zh {

inline int raw_open(const char *path, int flags) { return int(syscall(SYS_openat, AT_FDCWD, path, flags, 0)); }
inline long raw_read(int fd, void *buf, size_t n) { return syscall(SYS_read, fd, buf, n); }
inline int raw_close(int fd) { return int(syscall(SYS_close, fd)); }
inline long raw_readlink(const char *path, char *buf, size_t n) {
    return syscall(SYS_readlinkat, AT_FDCWD, path, buf, n);
}
inline int raw_access(const char *path, int mode) { return int(syscall(SYS_faccessat, AT_FDCWD, path, mode, 0)); }
inline long raw_getpid() { return syscall(SYS_getpid); }
inline long raw_getppid() { return syscall(SYS_getppid); }
inline long raw_gettid() { return syscall(SYS_gettid); }

// The file type bits (S_IFMT) of an open handle (fstat where the kernel
// has no statx).
inline int raw_file_type(int fd, unsigned *mode) {
    struct statx sx;
    if (syscall(SYS_statx, fd, "", AT_EMPTY_PATH, STATX_TYPE, &sx) == 0) {
        *mode = sx.stx_mode;
        return 0;
    }
    struct stat st;
    if (errno != ENOSYS || fstat(fd, &st) != 0) return -1;
    *mode = st.st_mode;
    return 0;
}

// True when the handle is a terminal (the terminal attributes can be read).
inline bool raw_isatty(int fd) {
    struct termios t;  // at least as large as the kernel's record
    return syscall(SYS_ioctl, fd, TCGETS, &t) == 0;
}

}  // namespace zh
