// Host names to Linux paths.
//
// A host name may start with a drive letter and a colon and uses "\" or "/"
// as separators.  Drive C is "/"; ZEPHOST_DRIVES ("D=/srv/data;E=/tmp") maps
// further letters (drives.cpp keeps the current drive and each drive's
// current directory).  A name without a drive is on the current drive, so
// while that is C, Linux absolute paths pass through unchanged.  When a
// component does not exist under its exact name, a case-insensitive match
// in its directory is used instead (name_case.cpp), so that the upper-case
// names the library builds find lower-case files.
#include "host_internal.h"
#include "raw_calls.h"
#include "text_out.h"

#include <ctype.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kMaxName = 4096;

bool exists(const char *path) {
    struct stat st;
    return lstat(path, &st) == 0;
}

bool forbidden(unsigned char c) {
    return c < 0x20 || c == '<' || c == '>' || c == '|' || c == '"' || c == '*' || c == '?';
}

}  // namespace

namespace zh {

APIRET check_name(const char *name, uint32_t *drive_out) {
    if (!name) return ERROR_INVALID_PARAMETER;
    size_t n = 0;
    for (; name[n]; ++n) {
        unsigned char c = (unsigned char)name[n];
        if (forbidden(c) || (c == ':' && n != 1)) return ERROR_INVALID_NAME;
        if (n + 1 >= ZH_MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    }
    if (n == 0) return ERROR_INVALID_NAME;
    uint32_t drive = current_drive();
    if (n >= 2 && name[1] == ':') {
        if (!isalpha((unsigned char)name[0])) return ERROR_INVALID_NAME;
        drive = uint32_t(toupper((unsigned char)name[0]) - 'A' + 1);
    }
    *drive_out = drive;
    return NO_ERROR;
}

APIRET map_name(const char *name, char *out, size_t cb, bool fold, uint32_t *drive_out) {
    if (!name || !out || cb == 0) return ERROR_INVALID_PARAMETER;
    uint32_t drive;
    APIRET rc = check_name(name, &drive);
    if (rc != NO_ERROR) return rc;
    uint32_t cur = current_drive();
    const char *rest = name[1] == ':' ? name + 2 : name;
    if (drive_out) *drive_out = drive;
    char buf[kMaxName];
    size_t len = 0;
    bool absolute = rest[0] == '\\' || rest[0] == '/';
    if (absolute || drive != cur) {
        if (!drive_root(drive, buf, sizeof buf)) return ERROR_INVALID_NAME;
        len = strlen(buf);
        if (len > 0 && buf[len - 1] == '/') --len;
        if (!absolute) {
            // Drive-relative on another drive: its own current directory.
            uint32_t cb_dir = sizeof buf - len - 2;
            buf[len++] = '/';
            if (DosQueryCurrentDir(drive, buf + len, &cb_dir) != NO_ERROR) return ERROR_INVALID_NAME;
            len += strlen(buf + len);
            if (buf[len - 1] != '/' && buf[len - 1] != '\\') buf[len++] = '/';
        }
    } else if (rest[0] == 0) {
        buf[len++] = '.';                     // a bare drive: its current directory
    }
    if (len + strlen(rest) + 1 > sizeof buf) return ERROR_FILENAME_EXCED_RANGE;
    for (const char *p = rest; *p; ++p) buf[len++] = *p;
    buf[len] = 0;
    for (char *p = buf; *p; ++p)
        if (*p == '\\') *p = '/';
    if (len == 0) { buf[0] = '/'; buf[1] = 0; len = 1; }
    if (fold && !exists(buf)) fold_missing(buf);
    if (len + 1 > cb) return ERROR_FILENAME_EXCED_RANGE;
    memcpy(out, buf, len + 1);
    return NO_ERROR;
}

}  // namespace zh

namespace zh {

namespace {

// The file's path with every link resolved, as realpath gives it: the name
// the kernel keeps for the file opened as a path, read through system
// calls (realpath's own walk runs through pages of the C library that a
// program does not otherwise touch); realpath where /proc is not there.
bool resolved_path(const char *name, char *out) {
    int fd = raw_open(name, O_PATH | O_CLOEXEC);
    if (fd >= 0) {
        char link[32] = "/proc/self/fd/";
        TextOut(link + 14, sizeof link - 14).put_uint(uint32_t(fd));
        long n = raw_readlink(link, out, PATH_MAX - 1);
        raw_close(fd);
        if (n > 0 && out[0] == '/') {
            out[n] = 0;
            return true;
        }
    }
    return realpath(name, out) != nullptr;
}

}  // namespace

const char *data_dir() {
    static char dir[PATH_MAX + 16];
    static bool done;
    if (!done) {
        Dl_info info;
        // Resolved in place (a path's worth of stack would be one more
        // resident page of every process's stack).
        char *slash = nullptr;
        if (dladdr(reinterpret_cast<void *>(&data_dir), &info) && info.dli_fname &&
            resolved_path(info.dli_fname, dir))
            slash = strrchr(dir, '/');
        if (slash) {
            *slash = 0;  // .../lib
            slash = strrchr(dir, '/');
            if (slash) *slash = 0;  // ...
            size_t n = strlen(dir);
            TextOut(dir + n, sizeof dir - n).put("/share/zepcrt");
        } else {
            dir[0] = 0;
        }
        done = true;
    }
    return dir;
}

}  // namespace zh

extern "C" {

/* ZhMapPath */
APIRET ZhMapPath(const char *name, char *out, uint32_t cb) {
    return zh::map_name(name, out, cb, true);
}

}  // extern "C"
