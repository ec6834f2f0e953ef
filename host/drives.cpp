// Drives and current directories: DosQueryCurrentDisk, DosSetDefaultDisk,
// DosQueryCurrentDir, DosSetCurrentDir.
//
// Drive C is "/"; ZEPHOST_DRIVES ("D=/srv;E=/tmp") maps further letters.
// The current drive's current directory is the Linux working directory (so
// relative Linux paths and child processes agree with it); the other
// drives' current directories are kept here, in host form relative to the
// drive's root.  The process starts on drive C.
#include "host_internal.h"

#include <ctype.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kDrives = 26;
constexpr uint32_t kDriveC = 3;

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
uint32_t g_current = kDriveC;
char g_dirs[kDrives + 1][ZH_MAX_PATH];   // "" = the root

struct Locked {
    Locked() { zh::lock(&g_lock); }
    ~Locked() { zh::unlock(&g_lock); }
};

// The directory of a Linux path below root, in host form; false when the
// path is not below root.
bool below_root(const char *root, const char *path, char *out, size_t cb) {
    size_t n = strlen(root);
    while (n > 0 && root[n - 1] == '/') --n;
    if (strncmp(path, root, n) != 0 || (path[n] != '/' && path[n] != 0)) return false;
    const char *rest = path + n;
    while (*rest == '/') ++rest;
    if (strlen(rest) + 1 > cb) return false;
    size_t i = 0;
    for (; rest[i]; ++i) out[i] = rest[i] == '/' ? '\\' : rest[i];
    while (i > 0 && out[i - 1] == '\\') --i;
    out[i] = 0;
    return true;
}

// The current directory of the current drive, from the working directory.
bool current_dir_of_current(char *out, size_t cb) {
    char cwd[PATH_MAX], root[PATH_MAX], real_root[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    if (!zh::drive_root(g_current, root, sizeof root)) return false;
    if (below_root(root, cwd, out, cb)) return true;
    if (realpath(root, real_root) && below_root(real_root, cwd, out, cb)) return true;
    out[0] = 0;   // outside the drive: report its root
    return true;
}

bool valid_drive(uint32_t d) {
    char root[PATH_MAX];
    return d >= 1 && d <= kDrives && zh::drive_root(d, root, sizeof root);
}

}  // namespace

namespace zh {

bool drive_root(uint32_t drive, char *out, size_t cb) {
    if (drive < 1 || drive > kDrives) return false;
    char letter = char('A' + drive - 1);
    if (letter == 'C') {
        if (cb < 2) return false;
        strcpy(out, "/");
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

uint32_t current_drive() { return __atomic_load_n(&g_current, __ATOMIC_ACQUIRE); }

}  // namespace zh

extern "C" {

/* DosQueryCurrentDisk */
APIRET DosQueryCurrentDisk(uint32_t *disk, uint32_t *logical_map) {
    if (!disk) return ERROR_INVALID_PARAMETER;
    *disk = zh::current_drive();
    if (logical_map) {
        uint32_t map = 1u << (kDriveC - 1);
        for (const char *s = getenv("ZEPHOST_DRIVES"); s && *s;) {
            const char *end = strchr(s, ';');
            size_t len = end ? size_t(end - s) : strlen(s);
            if (len > 2 && isalpha((unsigned char)s[0]) && s[1] == '=') map |= 1u << (toupper((unsigned char)s[0]) - 'A');
            s = end ? end + 1 : nullptr;
        }
        *logical_map = map;
    }
    return NO_ERROR;
}

/* DosSetDefaultDisk */
APIRET DosSetDefaultDisk(uint32_t disk) {
    if (!valid_drive(disk)) return ERROR_INVALID_DRIVE;
    Locked lock;
    if (disk == g_current) return NO_ERROR;
    char here[ZH_MAX_PATH];
    if (!current_dir_of_current(here, sizeof here)) here[0] = 0;
    char root[PATH_MAX], target[PATH_MAX + ZH_MAX_PATH];
    zh::drive_root(disk, root, sizeof root);
    snprintf(target, sizeof target, "%s/%s", root, g_dirs[disk]);
    for (char *p = target; *p; ++p)
        if (*p == '\\') *p = '/';
    if (chdir(target) != 0) {
        // Its directory has gone: back to the drive's root.
        if (chdir(root) != 0) return ERROR_INVALID_DRIVE;
        g_dirs[disk][0] = 0;
    }
    strcpy(g_dirs[g_current], here);
    __atomic_store_n(&g_current, disk, __ATOMIC_RELEASE);
    return NO_ERROR;
}

/* DosQueryCurrentDir */
APIRET DosQueryCurrentDir(uint32_t disk, char *buf, uint32_t *cb) {
    if (!cb) return ERROR_INVALID_PARAMETER;
    Locked lock;
    uint32_t d = disk ? disk : g_current;
    if (!valid_drive(d)) return ERROR_INVALID_DRIVE;
    char dir[ZH_MAX_PATH];
    if (d == g_current) {
        if (!current_dir_of_current(dir, sizeof dir)) return ERROR_PATH_NOT_FOUND;
    } else {
        strcpy(dir, g_dirs[d]);
    }
    uint32_t need = uint32_t(strlen(dir)) + 1;
    if (!buf || *cb < need) {
        *cb = need;
        return ERROR_BUFFER_OVERFLOW;
    }
    memcpy(buf, dir, need);
    return NO_ERROR;
}

/* DosSetCurrentDir */
APIRET DosSetCurrentDir(const char *name) {
    char path[PATH_MAX];
    uint32_t drive;
    APIRET rc = zh::map_name(name, path, sizeof path, true, &drive);
    if (rc != NO_ERROR) return rc == ERROR_INVALID_NAME ? APIRET(ERROR_PATH_NOT_FOUND) : rc;
    struct stat st;
    if (stat(path, &st) != 0) {
        rc = zh::path_error(errno, path);
        return rc == ERROR_FILE_NOT_FOUND ? APIRET(ERROR_PATH_NOT_FOUND) : rc;
    }
    if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    Locked lock;
    if (drive == g_current) return chdir(path) == 0 ? APIRET(NO_ERROR) : zh::path_error(errno, path);
    char real[PATH_MAX], root[PATH_MAX], real_root[PATH_MAX];
    zh::drive_root(drive, root, sizeof root);
    if (!realpath(path, real) || !realpath(root, real_root)) return zh::from_errno(errno);
    if (!below_root(real_root, real, g_dirs[drive], sizeof g_dirs[drive])) return ERROR_PATH_NOT_FOUND;
    return NO_ERROR;
}

}  // extern "C"
