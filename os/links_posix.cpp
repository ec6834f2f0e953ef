// The POSIX names of a file system with neither links nor per-file limits
// of its own: readlink (a name is never a symbolic link: EINVAL), link and
// symlink (EPERM: the file system makes no links), truncate, gethostname,
// pathconf and fpathconf.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include "os/os_internal.h"

namespace {
long path_value(int name) {
    switch (name) {
    case _PC_NAME_MAX: return NAME_MAX;
    case _PC_PATH_MAX: return PATH_MAX;
    case _PC_LINK_MAX: return 1;
    case _PC_PIPE_BUF: return 512;  // the unit a write is kept whole in
    }
    return os_fail(EINVAL);
}
}  // namespace

extern "C" {

/* readlink */
ssize_t readlink(const char *path, char *buffer, size_t size) {
    (void)buffer;
    (void)size;
    if (access(path, F_OK) != 0) return -1;
    return os_fail(EINVAL);
}

/* link */
int link(const char *from, const char *to) {
    (void)to;
    if (access(from, F_OK) != 0) return -1;
    return os_fail(EPERM);
}

/* symlink */
int symlink(const char *target, const char *name) {
    (void)target;
    (void)name;
    return os_fail(EPERM);
}

/* truncate */
int truncate(const char *path, off_t size) {
    if (size < 0) return os_fail(EINVAL);
    int fd = open(path, O_WRONLY | O_BINARY);
    if (fd < 0) return -1;
    int r = _chsize(fd, size);
    int saved = errno;
    close(fd);
    errno = saved;
    return r;
}

/* gethostname */
int gethostname(char *name, size_t size) {
    const char *host = getenv("HOSTNAME");
    if (!host || !*host) host = "localhost";
    size_t n = strlen(host);
    if (n >= size) return os_fail(ENAMETOOLONG);
    memcpy(name, host, n + 1);
    return 0;
}

/* pathconf */
long pathconf(const char *path, int name) {
    if (access(path, F_OK) != 0) return -1;
    return path_value(name);
}

/* fpathconf */
long fpathconf(int handle, int name) {
    uint32_t mode;
    APIRET rc = DosQueryFHState(HFILE(handle), &mode);
    if (rc != 0) return rc == ERROR_INVALID_HANDLE ? os_fail(EBADF) : os_host_fail(rc);
    return path_value(name);
}

}  // extern "C"
