// realpath: the full host name of an existing file or directory.  The name
// is the library's _fullpath of it; a name that does not exist is ENOENT,
// as POSIX has it.  A null buffer gets one of PATH_MAX bytes from malloc.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

extern "C" {

/* realpath */
char *realpath(const char *path, char *resolved) {
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    if (!*path) {
        errno = ENOENT;
        return nullptr;
    }
    if (access(path, F_OK) != 0) return nullptr;
    char *own = resolved ? nullptr : static_cast<char *>(malloc(PATH_MAX));
    char *buffer = resolved ? resolved : own;
    if (!buffer) return nullptr;
    if (!_fullpath(buffer, path, PATH_MAX)) {
        free(own);
        return nullptr;
    }
    return buffer;
}

}  // extern "C"
