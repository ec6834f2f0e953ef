// The POSIX handle functions beyond the renamed ones: ftruncate and fsync.
#include <errno.h>
#include <io.h>
#include <unistd.h>
#include "io/handle_ops.h"

extern "C" {

/* ftruncate */
int ftruncate(int handle, off_t size) {
    if (size < 0) {
        errno = EINVAL;
        return -1;
    }
    return _chsize(handle, size);
}

/* fsync */
int fsync(int handle) {
    uint32_t rc = DosResetBuffer(HFILE(handle));
    return rc == 0 ? 0 : _io_handle_error(rc, HandleOp::query);
}

}  // extern "C"
