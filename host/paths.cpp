// Host names to Linux paths.
//
// A host name may start with a drive letter and a colon and uses "\" or "/"
// as separators.  Drive C is "/"; ZEPHOST_DRIVES ("D=/srv/data;E=/tmp") maps
// further letters (drives.cpp keeps the current drive and each drive's
// current directory).  A name without a drive is on the current drive, so
// while that is C, Linux absolute paths pass through unchanged.  When a
// component does not exist under its exact name, a case-insensitive match in
// its directory is used instead, so that the upper-case names the library
// builds find lower-case files.
#include "host_internal.h"

#include <ctype.h>
#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kMaxName = 4096;

bool exists(const char *path) {
    struct stat st;
    return lstat(path, &st) == 0;
}

// Replace component p (inside path, terminated) by the case-insensitive
// match from its directory; true when one was found.
bool match_component(char *path, char *p) {
    char dir[kMaxName];
    size_t dlen = size_t(p - path);
    if (dlen == 0) strcpy(dir, ".");
    else { memcpy(dir, path, dlen); dir[dlen] = 0; }
    DIR *d = opendir(dir);
    if (!d) return false;
    bool found = false;
    size_t len = strlen(p);
    struct dirent *e;
    while ((e = readdir(d)) != nullptr) {
        if (strlen(e->d_name) == len && strcasecmp(e->d_name, p) == 0) {
            memcpy(p, e->d_name, len);
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

// Walk every component from the start, matching the missing ones.
bool fold_walk(char *path) {
    bool changed = false;
    char *p = path;
    while (*p == '/') ++p;
    while (*p) {
        char *end = strchr(p, '/');
        if (end) *end = 0;
        if (!exists(path) && match_component(path, p)) changed = true;
        if (!end) break;
        *end = '/';
        p = end + 1;
        while (*p == '/') ++p;
    }
    return changed;
}

bool forbidden(unsigned char c) {
    return c < 0x20 || c == '<' || c == '>' || c == '|' || c == '"' || c == '*' || c == '?';
}

}  // namespace

namespace zh {

bool fold_missing(char *path) {
    size_t n = strlen(path);
    while (n > 1 && path[n - 1] == '/') --n;   // "dir/" names dir
    char saved = path[n];
    path[n] = 0;
    bool changed;
    char *slash = strrchr(path, '/');
    if (!slash) {
        changed = match_component(path, path);
    } else if (slash == path) {
        changed = match_component(path, path + 1);
    } else {
        // Usually only the last component is missing: try its directory first.
        *slash = 0;
        bool parent = exists(path);
        *slash = '/';
        changed = parent ? match_component(path, slash + 1) : fold_walk(path);
    }
    path[n] = saved;
    return changed;
}

APIRET map_name(const char *name, char *out, size_t cb, bool fold, uint32_t *drive_out) {
    if (!name || !out || cb == 0) return ERROR_INVALID_PARAMETER;
    size_t n = strlen(name);
    if (n == 0) return ERROR_INVALID_NAME;
    if (n >= ZH_MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)name[i];
        if (forbidden(c) || (c == ':' && i != 1)) return ERROR_INVALID_NAME;
    }
    uint32_t cur = current_drive(), drive = cur;
    const char *rest = name;
    if (n >= 2 && name[1] == ':') {
        if (!isalpha((unsigned char)name[0])) return ERROR_INVALID_NAME;
        drive = uint32_t(toupper((unsigned char)name[0]) - 'A' + 1);
        rest = name + 2;
    }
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

APIRET path_error(int err, const char *path) {
    if (err != ENOENT) return from_errno(err);
    const char *slash = strrchr(path, '/');
    while (slash && slash > path && slash[1] == 0) {   // "dir/" names dir
        const char *q = slash;
        while (q > path && q[-1] == '/') --q;
        slash = nullptr;
        for (const char *r = path; r < q; ++r)
            if (*r == '/') slash = r;
    }
    if (!slash || slash == path) return ERROR_FILE_NOT_FOUND;
    char dir[kMaxName];
    size_t n = size_t(slash - path);
    if (n >= sizeof dir) return ERROR_PATH_NOT_FOUND;
    memcpy(dir, path, n);
    dir[n] = 0;
    struct stat st;
    if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

}  // namespace zh

namespace zh {

const char *data_dir() {
    static char dir[PATH_MAX + 16];
    static bool done;
    if (!done) {
        Dl_info info;
        if (dladdr(reinterpret_cast<void *>(&data_dir), &info) && info.dli_fname) {
            char real[PATH_MAX];
            if (realpath(info.dli_fname, real)) {
                char *slash = strrchr(real, '/');
                if (slash) {
                    *slash = 0;  // .../lib
                    slash = strrchr(real, '/');
                    if (slash) *slash = 0;  // ...
                    snprintf(dir, sizeof dir, "%s/share/zepcrt", real);
                }
            }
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
