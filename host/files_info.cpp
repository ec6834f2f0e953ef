// File information and names: DosQueryFileInfo, and the name helpers of
// the other file services.  The standard information is the file system's
// (pathinfo.cpp), so that a handle and its name report the same stamps.
#include "files_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using zh::files::kPathMax;

namespace zh::files {

// 2 when the directory of path exists, else 3.
APIRET missing_code(const char *path) {
    char dir[kPathMax];
    strncpy(dir, path, sizeof dir - 1);
    dir[sizeof dir - 1] = 0;
    char *slash = strrchr(dir, '/');
    if (!slash) return ERROR_FILE_NOT_FOUND;
    if (slash == dir) slash[1] = 0;
    else *slash = 0;
    struct stat st;
    return stat(dir, &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

APIRET open_failure(int err, const char *path) {
    if (err == ENOENT) return missing_code(path);
    return zh::from_errno(err);
}

APIRET map_name(const char *name, char *path) {
    if (!name) return ERROR_INVALID_PARAMETER;
    if (!*name) return ERROR_FILE_NOT_FOUND;
    return ZhMapPath(name, path, kPathMax);
}

}  // namespace zh::files


extern "C" {

/* DosQueryFileInfo */
APIRET DosQueryFileInfo(HFILE h, uint32_t level, void *buf, uint32_t cb) {
    if (level != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (!buf || cb < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    return zh::handle_status(int(h), static_cast<FILESTATUS3 *>(buf));
}

}  // extern "C"
