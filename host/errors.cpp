// Linux errno values to host return codes.
#include "host_internal.h"

namespace zh {

// The mapping is many-to-one, so the original errno cannot be recovered from the result; it
// depends only on the argument and never reads errno itself.
APIRET from_errno(int err) {
    switch (err) {
    case 0: return NO_ERROR;
    // Linux gives ENOENT for a missing directory along the path as well as a missing last name,
    // and the number alone cannot tell them apart.
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES: case EPERM: case EROFS: return ERROR_ACCESS_DENIED;
    case EISDIR: return ERROR_DIRECTORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EFAULT: return ERROR_INVALID_ADDRESS;
    case EBUSY: case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EINTR: return ERROR_INTERRUPT;
    case ENOSPC: case EFBIG: case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ESPIPE: return ERROR_SEEK_ON_DEVICE;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    // EWOULDBLOCK has the same value on Linux, so it lands here too.
    case EAGAIN: return ERROR_NOT_READY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOTEMPTY: return ERROR_ACCESS_DENIED;
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case ECHILD: return ERROR_WAIT_NO_CHILDREN;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    // Any errno not listed, even a negative one, ends here, so a failure never turns into
    // NO_ERROR.
    default: return ERROR_INVALID_FUNCTION;
    }
}

}  // namespace zh
