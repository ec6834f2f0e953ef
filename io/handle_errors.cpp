// Host failures of the handle layer as errno values: each operation has
// its own map, all in this one helper.
#include "io/handle_ops.h"

// Turns a failed host call's code into the errno for the operation that made it and returns -1, so
// callers can return its result directly. The same code can differ by operation:
// ERROR_ACCESS_DENIED gives 24 from open but 43 from transfer, and ERROR_LOCK_VIOLATION gives 43
// from transfer but 24 from resize.
int _io_handle_error(uint32_t rc, HandleOp op) {
    int e = 60;
    switch (op) {
    case HandleOp::open:
        if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND || rc == ERROR_INVALID_NAME) e = 23;
        else if (rc == ERROR_TOO_MANY_OPEN_FILES) e = 25;
        else if (rc == ERROR_ACCESS_DENIED || rc == ERROR_SHARING_VIOLATION || rc == ERROR_SHARING_BUFFER_EXCEEDED ||
                 rc == ERROR_DEVICE_IN_USE || rc == ERROR_DISK_FULL)
            e = 24;
        break;
    case HandleOp::transfer:
        if (rc == ERROR_ACCESS_DENIED || rc == ERROR_INVALID_HANDLE || rc == ERROR_LOCK_VIOLATION) e = 43;
        break;
    case HandleOp::seek:
        if (rc == ERROR_INVALID_HANDLE) e = 43;
        else if (rc == ERROR_NEGATIVE_SEEK) e = 36;
        break;
    case HandleOp::query:
        if (rc == ERROR_INVALID_HANDLE) e = 43;
        break;
    case HandleOp::resize:
        if (rc == ERROR_ACCESS_DENIED || rc == ERROR_INVALID_HANDLE) e = 43;
        else if (rc == ERROR_LOCK_VIOLATION) e = 24;
        else if (rc == ERROR_DISK_FULL) e = 45;
        break;
    case HandleOp::close:
        e = 43;
        break;
    case HandleOp::dup:
        if (rc == ERROR_TOO_MANY_OPEN_FILES) e = 25;
        else if (rc == ERROR_INVALID_HANDLE || rc == ERROR_INVALID_TARGET_HANDLE) e = 43;
        break;
    }
    // 60 doubles as the mark for "no match", so a case must not assign it as an ordinary errno.
    if (e == 60) _crt_set_host_error(rc);
    else _crt_set_errno(e);
    return -1;
}
