// Directories and names: DosCreateDir, DosDeleteDir, DosDelete,
// DosForceDelete, DosMove.
//
// The host's rules hold whatever Linux would allow, also for root: a
// read-only file cannot be deleted (5), a file this process has open cannot
// be deleted or moved (32), DosMove never replaces an existing name (5) and
// stays on its drive (17), the current directory cannot be removed (16).
#include "host_internal.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Map a host name and lstat it, with the case-insensitive retry.  Returns
// 0 with st filled, or the host code (path holds the mapped name).
APIRET locate(const char *name, char *path, size_t cb, struct stat *st, uint32_t *drive = nullptr) {
    APIRET rc = zh::map_name(name, path, cb, false, drive);
    if (rc != NO_ERROR) return rc;
    if (lstat(path, st) == 0) return NO_ERROR;
    int err = errno;
    if ((err == ENOENT || err == ENOTDIR) && zh::fold_missing(path) && lstat(path, st) == 0) return NO_ERROR;
    return zh::path_error(err, path);
}

bool read_only(const struct stat &st) { return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR); }

// A file that a host handle of any process has open (DosOpen's share
// locks tell); when the file cannot be opened to look, any descriptor of
// this process that has it open.
bool in_use(const char *path, const struct stat &st) {
    if (!S_ISREG(st.st_mode)) return false;
    int host = zh::opened_through_host(path);
    return host >= 0 ? host > 0 : zh::file_is_open(st.st_dev, st.st_ino);
}

APIRET delete_file(const char *name) {
    if (!name) return ERROR_INVALID_PARAMETER;
    char path[PATH_MAX];
    struct stat st;
    APIRET rc = locate(name, path, sizeof path, &st);
    if (rc != NO_ERROR) return rc;
    if (S_ISDIR(st.st_mode) || read_only(st)) return ERROR_ACCESS_DENIED;
    if (in_use(path, st)) return ERROR_SHARING_VIOLATION;
    return unlink(path) == 0 ? APIRET(NO_ERROR) : zh::path_error(errno, path);
}

}  // namespace

extern "C" {

/* DosCreateDir */
APIRET DosCreateDir(const char *name, void *extended_attributes) {
    if (!name) return ERROR_INVALID_PARAMETER;
    char path[PATH_MAX];
    APIRET rc = zh::map_name(name, path, sizeof path, false);
    if (rc != NO_ERROR) return rc;
    // The directory it goes in may differ in case from the name given.
    struct stat st;
    if (lstat(path, &st) != 0) zh::fold_missing(path);
    if (mkdir(path, 0777) == 0) return NO_ERROR;
    if (errno == EEXIST) return ERROR_ACCESS_DENIED;
    return zh::path_error(errno, path);
}

/* DosDeleteDir */
APIRET DosDeleteDir(const char *name) {
    if (!name) return ERROR_INVALID_PARAMETER;
    char path[PATH_MAX];
    struct stat st, here;
    APIRET rc = locate(name, path, sizeof path, &st);
    if (rc != NO_ERROR) return rc;
    if (!S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (stat(".", &here) == 0 && here.st_dev == st.st_dev && here.st_ino == st.st_ino) return ERROR_CURRENT_DIRECTORY;
    if (rmdir(path) == 0) return NO_ERROR;
    if (errno == ENOTEMPTY || errno == EEXIST || errno == EBUSY) return ERROR_ACCESS_DENIED;
    return zh::path_error(errno, path);
}

/* DosDelete */
APIRET DosDelete(const char *name) { return delete_file(name); }

/* DosForceDelete: there is no recovery area, so the same as DosDelete. */
APIRET DosForceDelete(const char *name) { return delete_file(name); }

/* DosMove */
APIRET DosMove(const char *old_name, const char *new_name) {
    if (!old_name || !new_name) return ERROR_INVALID_PARAMETER;
    char from[PATH_MAX], to[PATH_MAX], given[PATH_MAX];
    struct stat st, target;
    uint32_t from_drive, to_drive;
    APIRET rc = locate(old_name, from, sizeof from, &st, &from_drive);
    if (rc != NO_ERROR) return rc;
    rc = zh::map_name(new_name, given, sizeof given, false, &to_drive);
    if (rc != NO_ERROR) return rc;
    if (from_drive != to_drive) return ERROR_NOT_SAME_DEVICE;
    strcpy(to, given);
    if (lstat(to, &target) != 0 && zh::fold_missing(to) && lstat(to, &target) != 0) {
        // The directory matched in another case: keep the new name's last part as given.
        const char *leaf = strrchr(given, '/');
        char *slash = strrchr(to, '/');
        if (leaf && slash) strcpy(slash + 1, leaf + 1);
    }
    bool exists = lstat(to, &target) == 0;
    bool same = exists && target.st_dev == st.st_dev && target.st_ino == st.st_ino;
    if (exists && !same) return ERROR_ACCESS_DENIED;
    if (!S_ISDIR(st.st_mode) && in_use(from, st)) return ERROR_SHARING_VIOLATION;
    if (same) {
        // A change of case only: the name as given.
        if (strcmp(from, given) == 0) return NO_ERROR;
        return rename(from, given) == 0 ? APIRET(NO_ERROR) : zh::path_error(errno, given);
    }
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return NO_ERROR;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // A file system without the no-replace flag.
        if (lstat(to, &target) == 0) return ERROR_ACCESS_DENIED;
        if (rename(from, to) == 0) return NO_ERROR;
        err = errno;
    }
    if (err == EEXIST || err == ENOTEMPTY) return ERROR_ACCESS_DENIED;
    return zh::path_error(err, to);
}

}  // extern "C"
