// The POSIX handle functions beyond the renamed ones: ftruncate and fsync;
// and setmode, the name portable programs call _setmode by when they find
// O_BINARY.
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

/* setmode */
int setmode(int handle, int mode) { return _setmode(handle, mode); }

/* fsync */
int fsync(int handle) {
    uint32_t rc = DosResetBuffer(HFILE(handle));
    return rc == 0 ? 0 : _io_handle_error(rc, HandleOp::query);
}

}  // extern "C"
