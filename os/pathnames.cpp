// Path-name composition: _fullpath, _makepath, _splitpath.
#include <stdlib.h>
#include <string.h>
#include "os/os_internal.h"
#include "runtime/guard.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Copy path into work (kPathMax bytes), checking its characters, dropping a
// final separator (not after ":" or another separator, nor a lone one) and
// turning a bare drive into its current directory.  0 or errno.
int prepare(const char *path, char *work) {
    const bool single = os_single_byte();
    size_t n = 0;
    size_t last_start = 0;       // where the last character starts
    bool last_sep = false, last_colon = false;
    for (const char *p = path; *p;) {
        int len = single ? 1 : os_char_length(p);
        if (len <= 0) return 4;
        last_start = n;
        last_sep = len == 1 && is_separator(*p);
        last_colon = len == 1 && *p == ':';
        for (int i = 0; i < len; ++i) work[n++] = *p++;
    }
    work[n] = 0;
    if (last_sep && last_start > 0) {
        char before = work[last_start - 1];
        if (!is_separator(before) && before != ':') work[--n] = 0;
    }
    if (last_colon) {
        work[n++] = '.';
        work[n] = 0;
    }
    return 0;
}

char *full_path(char *buffer, const char *path, size_t size) {
    if (!path) path = ".";
    if (strlen(path) >= size_t(kPathMax)) {
        _crt_set_errno(2);
        return nullptr;
    }
    char work[kPathMax + 1];
    int err = prepare(path, work);
    if (err) {
        _crt_set_errno(err);
        return nullptr;
    }
    char *out = buffer;
    if (!out) {
        out = static_cast<char *>(malloc(kPathMax));
        if (!out) {
            _crt_set_errno(13);
            return nullptr;
        }
        size = kPathMax;
    }
    uint32_t rc = DosQueryPathInfo(work, FIL_QUERYFULLNAME, out, uint32_t(size));
    if (rc == 0) {
        const bool single = os_single_byte();
        for (char *p = out; *p;) {
            int len = single ? 1 : os_char_length(p);
            if (len <= 0) {
                rc = 0xFFFFFFFFu;
                break;
            }
            if (len == 1 && *p == '/') *p = '\\';
            p += len;
        }
    }
    if (rc == 0) return out;
    if (rc == 0xFFFFFFFFu) _crt_set_errno(4);
    else if (rc == ERROR_BUFFER_OVERFLOW) _crt_set_errno(2);
    else _crt_set_host_error(rc);
    if (!buffer) free(out);
    return nullptr;
}

// The longest run of whole characters of s[0..n) that fits in room bytes.
size_t whole_chars(const char *s, size_t n, size_t room, bool single) {
    if (n <= room) return n;
    if (single) return room;
    size_t keep = 0;
    while (keep < n) {
        int len = os_char_length(s + keep);
        if (len <= 0) len = 1;
        if (keep + size_t(len) > room) break;
        keep += size_t(len);
    }
    return keep;
}

// Appends s to the result of _makepath, keeping its end (the last byte left
// for the NUL of a _MAX_PATH buffer).
char *append(char *out, const char *end, const char *s, bool single) {
    size_t n = whole_chars(s, strlen(s), size_t(end - out), single);
    memcpy(out, s, n);
    return out + n;
}

// Stores one part of _splitpath, at most cap - 1 bytes (cap is the _MAX_
// size of its buffer), then NUL.  Only a path longer than the host's limit
// has a longer part.
void store_part(char *out, const char *from, size_t n, size_t cap, bool single) {
    n = whole_chars(from, n, cap - 1, single);
    memcpy(out, from, n);
    out[n] = 0;
}

}  // namespace

extern "C" {

/* _fullpath */
char *_fullpath(char *buffer, const char *path, size_t size) {
    CrtGuard guard;
    return full_path(buffer, path, size);
}

/* _makepath */
void _makepath(char *result, const char *drive, const char *dir, const char *name, const char *ext) {
    CrtGuard guard;
    const bool single = os_single_byte();
    char *out = result;
    char *const end = result + _MAX_PATH - 1;
    if (drive && *drive) {
        *out++ = *drive;
        *out++ = ':';
    }
    if (dir && *dir) {
        out = append(out, end, dir, single);
        if (out > result && !is_separator(out[-1]) && out < end) *out++ = '\\';
    }
    if (name && *name) out = append(out, end, name, single);
    if (ext && *ext) {
        if (*ext != '.' && out < end) *out++ = '.';
        out = append(out, end, ext, single);
    }
    *out = 0;
}

/* _splitpath */
void _splitpath(const char *path, char *drive, char *dir, char *name, char *ext) {
    CrtGuard guard;
    const bool single = os_single_byte();
    const char *p = path;
    if (*p && (single || os_char_length(p) == 1) && p[1] == ':') p += 2;
    const char *dir_start = p, *dir_end = p, *dot = nullptr;
    while (*p) {
        int len = single ? 1 : os_char_length(p);
        if (len <= 0) len = 1;
        if (len == 1 && is_separator(*p)) {
            dir_end = p + 1;
            dot = nullptr;
        } else if (len == 1 && *p == '.') {
            dot = p;
        }
        p += len;
    }
    const char *end = p;
    const char *ext_start = dot ? dot : end;
    if (drive) store_part(drive, path, size_t(dir_start - path), _MAX_DRIVE, single);
    if (dir) store_part(dir, dir_start, size_t(dir_end - dir_start), _MAX_DIR, single);
    if (name) store_part(name, dir_end, size_t(ext_start - dir_end), _MAX_FNAME, single);
    if (ext) store_part(ext, ext_start, size_t(end - ext_start), _MAX_EXT, single);
}

}  // extern "C"
