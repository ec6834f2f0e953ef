// Host names to Linux paths.
//
// A host name may start with a drive letter and a colon and uses "\" or "/"
// as separators.  Drive C is "/" and is the current drive; ZEPHOST_DRIVES
// ("D=/srv/data;E=/tmp") maps further letters.  A name without a drive is on
// the current drive, so Linux absolute paths pass through unchanged.  When a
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

// Linux directory of drive letter (upper case), or nullptr when unmapped.
bool drive_root(char letter, char *out, size_t cb) {
    if (letter == 'C') {
        snprintf(out, cb, "/");
        return true;
    }
    const char *s = getenv("ZEPHOST_DRIVES");
    while (s && *s) {
        const char *end = strchr(s, ';');
        size_t len = end ? size_t(end - s) : strlen(s);
        if (len > 2 && toupper((unsigned char)s[0]) == letter && s[1] == '=') {
            size_t n = len - 2;
            if (n + 1 > cb) return false;
            memcpy(out, s + 2, n);
            out[n] = 0;
            return true;
        }
        s = end ? end + 1 : nullptr;
    }
    return false;
}

bool exists(const char *path) {
    struct stat st;
    return lstat(path, &st) == 0;
}

// Replace each component of path that does not exist by a case-insensitive
// match from its directory, where one exists.
void fold_case(char *path) {
    if (exists(path)) return;
    char *p = path;
    while (*p == '/') ++p;
    while (*p) {
        char *end = strchr(p, '/');
        char saved = end ? *end : 0;
        if (end) *end = 0;
        if (!exists(path)) {
            char dir[kMaxName];
            size_t dlen = size_t(p - path);
            if (dlen == 0) strcpy(dir, ".");
            else { memcpy(dir, path, dlen); dir[dlen] = 0; }
            DIR *d = opendir(dir);
            if (d) {
                struct dirent *e;
                while ((e = readdir(d)) != nullptr) {
                    if (strcasecmp(e->d_name, p) == 0 && strlen(e->d_name) == strlen(p)) {
                        memcpy(p, e->d_name, strlen(p));
                        break;
                    }
                }
                closedir(d);
            }
        }
        if (!end) break;
        *end = saved;
        p = end + 1;
        while (*p == '/') ++p;
    }
}

}  // namespace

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
    if (!name || !out || cb == 0) return ERROR_INVALID_PARAMETER;
    char buf[kMaxName];
    size_t len = 0;
    const char *rest = name;
    if (isalpha((unsigned char)name[0]) && name[1] == ':') {
        char letter = char(toupper((unsigned char)name[0]));
        if (!drive_root(letter, buf, sizeof buf)) return ERROR_INVALID_NAME;
        rest = name + 2;
        len = strlen(buf);
        if (rest[0] != '\\' && rest[0] != '/' && letter == 'C') {
            // Drive-relative on the current drive: relative to the working directory.
            len = 0;
        } else if (len > 0 && buf[len - 1] == '/' && (rest[0] == '\\' || rest[0] == '/')) {
            --len;
        } else if (rest[0] && rest[0] != '\\' && rest[0] != '/') {
            buf[len++] = '/';
        }
    }
    for (const char *p = rest; *p; ++p) {
        if (len + 1 >= sizeof buf) return ERROR_FILENAME_EXCED_RANGE;
        buf[len++] = *p == '\\' ? '/' : *p;
    }
    buf[len] = 0;
    if (len == 0) return ERROR_INVALID_NAME;
    fold_case(buf);
    if (len + 1 > cb) return ERROR_FILENAME_EXCED_RANGE;
    memcpy(out, buf, len + 1);
    return NO_ERROR;
}

}  // extern "C"
