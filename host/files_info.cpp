// File information and names: DosQueryFileInfo, DosQueryPathInfo (the
// standard information and the full name), DosForceDelete, and the name
// helpers of the other file services.
#include "files_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using zh::files::kPathMax;

namespace {

void host_date_time(time_t t, HostFDate *d, HostFTime *tm_out) {
    struct tm tm;
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900 - 1980;
    if (year < 0) year = 0;
    if (year > 127) year = 127;
    d->value = uint16_t(tm.tm_mday | ((tm.tm_mon + 1) << 5) | (year << 9));
    tm_out->value = uint16_t((tm.tm_sec / 2) | (tm.tm_min << 5) | (tm.tm_hour << 11));
}

void fill_status(const struct stat &st, FILESTATUS3 *fs) {
    host_date_time(st.st_mtime, &fs->date_creation, &fs->time_creation);
    host_date_time(st.st_atime, &fs->date_last_access, &fs->time_last_access);
    host_date_time(st.st_mtime, &fs->date_last_write, &fs->time_last_write);
    fs->file_size = st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : uint32_t(st.st_size);
    uint64_t alloc = uint64_t(st.st_blocks) * 512;
    fs->file_alloc = alloc > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(alloc);
    uint32_t attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= FILE_DIRECTORY;
    if (!(st.st_mode & 0222)) attr |= FILE_READONLY;
    fs->attributes = attr;
}

// The host form of an absolute Linux path: the drive whose root is the
// longest prefix ("C:" is "/"), then the rest with "\" separators.
APIRET host_form(const char *abs, char *out, uint32_t cb) {
    char letter = 'C';
    size_t skip = 0;
    const char *s = getenv("ZEPHOST_DRIVES");
    while (s && *s) {
        const char *end = strchr(s, ';');
        size_t len = end ? size_t(end - s) : strlen(s);
        if (len > 2 && s[1] == '=') {
            size_t n = len - 2;
            while (n > 1 && s[2 + n - 1] == '/') --n;
            if (n > skip && strncmp(abs, s + 2, n) == 0 && (abs[n] == '/' || abs[n] == 0)) {
                letter = char(s[0] & ~0x20);
                skip = n;
            }
        }
        s = end ? end + 1 : nullptr;
    }
    const char *rest = abs + skip;
    size_t need = 2 + (rest[0] == '/' ? 0 : 1) + strlen(rest) + 1;
    if (need > cb) return ERROR_BUFFER_OVERFLOW;
    char *o = out;
    *o++ = letter;
    *o++ = ':';
    if (rest[0] != '/') *o++ = '\\';
    for (; *rest; ++rest) *o++ = *rest == '/' ? '\\' : *rest;
    *o = 0;
    return NO_ERROR;
}

// Make path absolute and resolve "." and ".." textually.
APIRET absolute_path(const char *path, char *out) {
    char joined[kPathMax * 2];
    if (path[0] == '/') {
        snprintf(joined, sizeof joined, "%s", path);
    } else {
        char cwd[kPathMax];
        if (!getcwd(cwd, sizeof cwd)) return zh::from_errno(errno);
        snprintf(joined, sizeof joined, "%s/%s", cwd, path);
    }
    size_t len = 0;
    out[0] = 0;
    for (char *p = joined; *p;) {
        while (*p == '/') ++p;
        if (!*p) break;
        char *end = p;
        while (*end && *end != '/') ++end;
        size_t n = size_t(end - p);
        if (n == 1 && p[0] == '.') {
        } else if (n == 2 && p[0] == '.' && p[1] == '.') {
            while (len > 0 && out[len - 1] != '/') --len;
            if (len > 0) --len;
        } else {
            if (len + 1 + n + 1 > kPathMax) return ERROR_FILENAME_EXCED_RANGE;
            out[len++] = '/';
            memcpy(out + len, p, n);
            len += n;
        }
        p = end;
    }
    if (len == 0) out[len++] = '/';
    out[len] = 0;
    return NO_ERROR;
}

}  // namespace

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

using zh::files::map_name;
using zh::files::open_failure;

extern "C" {

/* DosQueryFileInfo */
APIRET DosQueryFileInfo(HFILE h, uint32_t level, void *buf, uint32_t cb) {
    if (level != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (!buf || cb < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    struct stat st;
    if (fstat(int(h), &st) != 0) return zh::from_errno(errno);
    fill_status(st, static_cast<FILESTATUS3 *>(buf));
    return NO_ERROR;
}

/* DosQueryPathInfo */
APIRET DosQueryPathInfo(const char *name, uint32_t level, void *buf, uint32_t cb) {
    if (level != FIL_STANDARD && level != FIL_QUERYFULLNAME) return ERROR_INVALID_LEVEL;
    if (!buf) return ERROR_INVALID_PARAMETER;
    char path[kPathMax];
    APIRET rc = map_name(name, path);
    if (rc != NO_ERROR) return rc;
    if (level == FIL_QUERYFULLNAME) {
        char abs[kPathMax];
        rc = absolute_path(path, abs);
        return rc != NO_ERROR ? rc : host_form(abs, static_cast<char *>(buf), cb);
    }
    if (cb < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    struct stat st;
    if (stat(path, &st) != 0) return open_failure(errno, path);
    fill_status(st, static_cast<FILESTATUS3 *>(buf));
    return NO_ERROR;
}

/* DosForceDelete */
APIRET DosForceDelete(const char *name) {
    char path[kPathMax];
    APIRET rc = map_name(name, path);
    if (rc != NO_ERROR) return rc;
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (unlink(path) != 0) return open_failure(errno, path);
    return NO_ERROR;
}

}  // extern "C"
