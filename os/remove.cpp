// Deleting and renaming: remove, _unlink, rename.
#include <stdio.h>
#include <io.h>
#include "os/os_internal.h"
#include "runtime/guard.h"

namespace {

// errno of a failed delete or move.
int name_error(uint32_t rc) {
    switch (rc) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_FILENAME_EXCED_RANGE: return 23;
    case ERROR_ACCESS_DENIED: return 24;
    case ERROR_NOT_SAME_DEVICE: return 44;
    case ERROR_SHARING_VIOLATION: return 9;
    case ERROR_INVALID_NAME: return 4;
    default: return 60;
    }
}

int report(uint32_t rc) {
    int err = name_error(rc);
    return err == 60 ? os_host_fail(rc) : os_fail(err);
}

int remove_file(const char *path) {
    if (!path || !*path) return os_fail(23);
    uint32_t rc = DosDelete(path);
    return rc == 0 ? 0 : report(rc);
}

int rename_file(const char *old_name, const char *new_name) {
    if (!old_name || !*old_name || !new_name || !*new_name) return os_fail(23);
    FILESTATUS3 info;
    uint32_t rc = DosQueryPathInfo(new_name, FIL_STANDARD, &info, sizeof info);
    if (rc == 0) return os_fail(24);        // never over an existing file
    if (rc == ERROR_INVALID_NAME) return os_fail(4);
    rc = DosMove(old_name, new_name);
    return rc == 0 ? 0 : report(rc);
}

}  // namespace

extern "C" {

/* remove */
int remove(const char *path) {
    CrtGuard guard;
    return remove_file(path);
}

/* _unlink */
int _unlink(const char *path) {
    CrtGuard guard;
    return remove_file(path);
}

/* rename */
int rename(const char *old_name, const char *new_name) {
    CrtGuard guard;
    return rename_file(old_name, new_name) == 0 ? 0 : 1;
}

}  // extern "C"
