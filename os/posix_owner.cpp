// The POSIX owner, link and mode functions on a host that keeps neither
// owners nor links: lstat (a name is never a link, so it is stat), fchmod
// (read-only or not, as chmod), chown, fchown and lchown (the one owner,
// 0, may stay; any other is EPERM), and getuid, geteuid, getgid, getegid
// (always that owner).
#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include "os/os_internal.h"

namespace {
constexpr unsigned kUnchanged = 0xFFFFu;  // (uid_t)-1 in the 16-bit types

// The owner and group asked for are the ones the host reports.
int owner_allowed(unsigned uid, unsigned gid) {
    bool uid_ok = (uid & 0xFFFFu) == 0 || (uid & 0xFFFFu) == kUnchanged;
    bool gid_ok = (gid & 0xFFFFu) == 0 || (gid & 0xFFFFu) == kUnchanged;
    return uid_ok && gid_ok ? 0 : os_fail(EPERM);
}

int handle_error(APIRET rc) { return rc == ERROR_INVALID_HANDLE ? os_fail(EBADF) : os_host_fail(rc); }
}  // namespace

extern "C" {

/* lstat */
int lstat(const char *path, struct stat *buf) { return stat(path, buf); }

/* fchmod */
int fchmod(int handle, mode_t mode) {
    FILESTATUS3 info;
    APIRET rc = DosQueryFileInfo(HFILE(handle), FIL_STANDARD, &info, sizeof info);
    if (rc != 0) return handle_error(rc);
    if (mode & 0222) info.attrFile &= ~uint32_t(FILE_READONLY);
    else info.attrFile |= FILE_READONLY;
    // Zero stamps leave the file's times alone.
    info.fdateCreation = info.ftimeCreation = 0;
    info.fdateLastAccess = info.ftimeLastAccess = 0;
    info.fdateLastWrite = info.ftimeLastWrite = 0;
    rc = DosSetFileInfo(HFILE(handle), FIL_STANDARD, &info, sizeof info);
    return rc == 0 ? 0 : handle_error(rc);
}

/* chown */
int chown(const char *path, uid_t uid, gid_t gid) {
    if (access(path, F_OK) != 0) return -1;
    return owner_allowed(uid, gid);
}

/* lchown */
int lchown(const char *path, uid_t uid, gid_t gid) { return chown(path, uid, gid); }

/* fchown */
int fchown(int handle, uid_t uid, gid_t gid) {
    FILESTATUS3 info;
    APIRET rc = DosQueryFileInfo(HFILE(handle), FIL_STANDARD, &info, sizeof info);
    if (rc != 0) return handle_error(rc);
    return owner_allowed(uid, gid);
}

/* getuid */
uid_t getuid(void) { return 0; }

/* geteuid */
uid_t geteuid(void) { return 0; }

/* getgid */
gid_t getgid(void) { return 0; }

/* getegid */
gid_t getegid(void) { return 0; }

}  // extern "C"
