// fcntl: the handle's inheritance and access mode, its append flag, and
// duplication onto the lowest free number from a given one.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdarg.h>
#include <unistd.h>
#include "io/handle_ops.h"

namespace {
constexpr int kMaxHandle = 0xFFFF;

// The host's mode word of the handle, or -1 with errno.
long host_state(int handle) {
    uint32_t mode = 0;
    uint32_t rc = DosQueryFHState(HFILE(handle), &mode);
    if (rc != 0) return _io_handle_error(rc, HandleOp::query);
    return long(mode);
}

int access_flags(uint32_t mode, int handle) {
    int access = (mode & 7) == OPEN_ACCESS_WRITEONLY ? O_WRONLY : (mode & 7) == OPEN_ACCESS_READWRITE ? O_RDWR : O_RDONLY;
    return access | (_io_hflags_test(handle, HF_APPEND) ? O_APPEND : 0);
}

int set_flags(int handle, int flags) {
    if (flags & ~(O_APPEND | O_ACCMODE | O_TEXT | O_BINARY)) {
        errno = ENOTSUP;  // no other flag can change on an open handle
        return -1;
    }
    uint32_t word = _io_hflags_get(handle);
    word = (flags & O_APPEND) ? (word | HF_APPEND) : (word & ~uint32_t(HF_APPEND));
    return _io_hflags_set(handle, word) < 0 ? -1 : 0;
}

int duplicate_from(int handle, int lowest) {
    if (lowest < 0 || lowest > kMaxHandle) {
        errno = EINVAL;
        return -1;
    }
    for (int target = lowest; target <= kMaxHandle; ++target) {
        uint32_t mode;
        if (DosQueryFHState(HFILE(target), &mode) == ERROR_INVALID_HANDLE) return dup2(handle, target);
    }
    errno = EMFILE;
    return -1;
}
}  // namespace

extern "C" {

/* fcntl */
int fcntl(int handle, int command, ...) {
    va_list ap;
    va_start(ap, command);
    int arg = va_arg(ap, int);  // every command here takes an int or nothing
    va_end(ap);
    long state = host_state(handle);
    if (state < 0) return -1;
    uint32_t mode = uint32_t(state);
    switch (command) {
    case F_GETFD: return (mode & OPEN_FLAGS_NOINHERIT) ? FD_CLOEXEC : 0;
    case F_SETFD:
        if (((arg & FD_CLOEXEC) != 0) == ((mode & OPEN_FLAGS_NOINHERIT) != 0)) return 0;
        errno = ENOTSUP;
        return -1;
    case F_GETFL: return access_flags(mode, handle);
    case F_SETFL: return set_flags(handle, arg);
    case F_DUPFD: return duplicate_from(handle, arg);
    }
    errno = EINVAL;
    return -1;
}

}  // extern "C"
