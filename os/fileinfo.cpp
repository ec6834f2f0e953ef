// File status and attributes: _access, _chmod, _umask, _stat, _fstat, _utime.
#include <ctype.h>
#include <string.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/utime.h>
#include "os/os_internal.h"
#include "runtime/guard.h"

// Translates between the C library's file status calls and the host's file information records.
// Path calls mostly go through one query helper, which retries after raising the handle limit,
// while handle calls ask the host about the open handle. Both status paths clear the caller's
// record and share one routine for times and size, then work out the mode from attributes, name or
// sharing mode. Host failures are turned into error numbers close to where they occur. The
// permission mask is the shared state here, and it is changed under its own lock.
static_assert(sizeof(struct stat) == 32, "stat record: seven 16-bit fields, size, three times");
static_assert(offsetof(struct stat, st_size) == 16);

namespace {

// 384 is 128 and 256 together; zero is refused, so neither _chmod nor _umask accepts an empty
// permission.
bool valid_permission(int p) { return p == 128 || p == 256 || p == 384; }

// The path's standard information; on "too many open files" the handle
// limit is raised by 64 and the query made once more.
uint32_t query(const char *path, FILESTATUS3 *info) {
    if (!path) return ERROR_INVALID_PARAMETER;
    uint32_t rc = DosQueryPathInfo(path, FIL_STANDARD, info, sizeof *info);
    // The second query runs only if the limit was really raised, and its code is returned even if
    // it is the same error.
    if (rc == ERROR_TOO_MANY_OPEN_FILES && os_raise_handle_limit() == 0)
        rc = DosQueryPathInfo(path, FIL_STANDARD, info, sizeof *info);
    return rc;
}

// Executable by its name: at least 5 characters ending in ".com", or whose
// last three characters are "exe" or "cmd".
bool executable_name(const char *path) {
    size_t n = strlen(path);
    if (n < 5) return false;
    const char *e = path + n - 3;
    char x[3] = {char(tolower(e[0])), char(tolower(e[1])), char(tolower(e[2]))};
    // Only "com" needs the dot: "a.com" passes with exactly 5 characters, while "telecom" does
    // not. The length check also keeps e[-1] inside the string.
    if (e[-1] == '.' && memcmp(x, "com", 3) == 0) return true;
    return memcmp(x, "exe", 3) == 0 || memcmp(x, "cmd", 3) == 0;
}

// The calendar time of a stamp; a zero stamp, or the last-write stamp
// itself, gives the modification time.
long stamp_or(const FILESTATUS3 &info, uint16_t date, uint16_t time, long modified) {
    if ((date == 0 && time == 0) || (date == info.fdateLastWrite && time == info.ftimeLastWrite)) return modified;
    return os_stamp_to_time(date, time);
}

// The modification time must be set first, because the other two fall back on it. The caller has
// already cleared the record.
void fill_times(const FILESTATUS3 &info, struct stat *s) {
    s->st_mtime = os_stamp_to_time(info.fdateLastWrite, info.ftimeLastWrite);
    s->st_atime = stamp_or(info, info.fdateLastAccess, info.ftimeLastAccess, s->st_mtime);
    s->st_ctime = stamp_or(info, info.fdateCreation, info.ftimeCreation, s->st_mtime);
    s->st_size = long(info.cbFile);
    s->st_nlink = 1;
}

int stat_path(const char *path, struct stat *s) {
    FILESTATUS3 info;
    // Every query failure, a null path included, becomes 23. The record is cleared only after
    // this, so a failure leaves it untouched.
    if (!s || query(path, &info) != 0) return os_fail(23);
    memset(s, 0, sizeof *s);
    fill_times(info, s);
    if (info.attrFile & FILE_DIRECTORY) {
        s->st_mode = S_IFDIR | S_IREAD | S_IWRITE | S_IEXEC;
    } else if (!(info.attrFile & FILE_VOLUME)) {
        // A volume label matches neither branch and keeps the mode 0 left by the clearing.
        s->st_mode = S_IFREG | S_IREAD;
        if (!(info.attrFile & FILE_READONLY)) s->st_mode |= S_IWRITE;
        if (executable_name(path)) s->st_mode |= S_IEXEC;
    }
    int drive;
    if (isalpha((unsigned char)path[0]) && path[1] == ':') {
        // Device numbers count from 0 while the host's drives count from 1, so "C:\x" and a
        // current drive of 3 both give 2.
        drive = tolower((unsigned char)path[0]) - 'a';
    } else {
        uint32_t disk = 3, map;
        DosQueryCurrentDisk(&disk, &map);
        drive = int(disk) - 1;
    }
    s->st_dev = s->st_rdev = (unsigned short)drive;
    return 0;
}

// Open the file with the access of mode (2 write, 4 read, 6 both), sharing
// with everyone, and close it again.
int access_file(const char *path, int mode) {
    // Mode 0 asks only whether the path exists, so the file is not opened.
    if (mode == 0) {
        FILESTATUS3 info;
        return query(path, &info) == 0 ? 0 : os_fail(23);
    }
    uint32_t access = mode == 2 ? OPEN_ACCESS_WRITEONLY : mode == 4 ? OPEN_ACCESS_READONLY : OPEN_ACCESS_READWRITE;
    // A missing file makes the open fail instead of being created, so the test leaves nothing
    // behind.
    uint32_t flags = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;
    uint32_t open_mode = access | OPEN_SHARE_DENYNONE | OPEN_FLAGS_FAIL_ON_ERROR;
    HFILE h;
    uint32_t action;
    uint32_t rc = DosOpen(path, &h, &action, 0, FILE_NORMAL, flags, open_mode, nullptr);
    if (rc == ERROR_TOO_MANY_OPEN_FILES && os_raise_handle_limit() == 0)
        rc = DosOpen(path, &h, &action, 0, FILE_NORMAL, flags, open_mode, nullptr);
    switch (rc) {
    case 0: DosClose(h); return 0;
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_OPEN_FAILED: case ERROR_INVALID_NAME:
        return os_fail(23);
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: return os_fail(24);
    default: return os_host_fail(rc);
    }
}

// The host's stamp of its current date and time.
uint32_t stamp_now(uint16_t *date, uint16_t *time) {
    HostDateTime now;
    uint32_t rc = DosGetDateTime(&now);
    if (rc != 0) return rc;
    // The date holds the day in bits 0 to 4, the month from bit 5 and the years since 1980 from
    // bit 9: 15 March 2024 is 15 + 96 + 22528 = 22639. The time holds seconds in steps of two, so
    // 13:45:30 is 15 + 1440 + 26624 = 28079. Years before 1980 are held at 0, as a negative count
    // would spoil the other fields.
    int years = now.year - 1980;
    if (years < 0) years = 0;
    *date = uint16_t(now.day | (now.month << 5) | (years << 9));
    *time = uint16_t((now.seconds / 2) | (now.minutes << 5) | (now.hours << 11));
    return 0;
}

int set_time(const char *path, const struct utimbuf *times) {
    HFILE h;
    uint32_t action;
    uint32_t rc = DosOpen(path, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                          OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_FAIL_ON_ERROR, nullptr);
    if (rc == ERROR_TOO_MANY_OPEN_FILES) return os_fail(25);
    if (rc == ERROR_OPEN_FAILED || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return os_fail(23);
    if (rc != 0) return os_fail(24);
    FILESTATUS3 info;
    // The whole record is read first because it is written back whole; only the last-write stamp
    // changes.
    rc = DosQueryFileInfo(h, FIL_STANDARD, &info, sizeof info);
    if (rc == 0) {
        if (times) os_time_to_stamp(times->modtime, &info.fdateLastWrite, &info.ftimeLastWrite);
        else rc = stamp_now(&info.fdateLastWrite, &info.ftimeLastWrite);
    }
    if (rc == 0) rc = DosSetFileInfo(h, FIL_STANDARD, &info, sizeof info);
    uint32_t closed = DosClose(h);
    // The handle is closed whatever happened before, and a close error is reported only when no
    // earlier step failed.
    if (rc == 0) rc = closed;
    return rc == 0 ? 0 : os_host_fail(rc);
}

// _fstat: permissions of a device from the handle's sharing mode.
unsigned short device_permissions(HFILE h) {
    uint32_t mode;
    if (DosQueryFHState(h, &mode) != 0) return 0;
    // These bits are the sharing mode. The result is what that mode leaves to others: denying
    // reads leaves writing, and denying both leaves nothing.
    switch (mode & 0x70) {
    case OPEN_SHARE_DENYNONE: return S_IREAD | S_IWRITE;
    case OPEN_SHARE_DENYREAD: return S_IWRITE;
    case OPEN_SHARE_DENYWRITE: return S_IREAD;
    default: return 0;
    }
}

int stat_handle(int handle, struct stat *s) {
    uint32_t type, attr;
    if (!s || handle < 0 || DosQueryHType(HFILE(handle), &type, &attr) != 0) return os_fail(43);
    memset(s, 0, sizeof *s);
    s->st_nlink = 1;
    // The low byte is the kind of handle; the bits above it are masked off so they cannot upset
    // the comparison. A device returns with size and times still 0.
    if ((type & 0xFF) == HANDTYPE_DEVICE) {
        s->st_mode = (unsigned short)(S_IFCHR | device_permissions(HFILE(handle)));
        return 0;
    }
    FILESTATUS3 info;
    if ((type & 0xFF) != HANDTYPE_FILE || DosQueryFileInfo(HFILE(handle), FIL_STANDARD, &info, sizeof info) != 0)
        return os_fail(43);
    fill_times(info, s);
    // A handle carries no name to judge by, so the execute bit is not set here.
    s->st_mode = S_IFREG | S_IREAD;
    if (!(info.attrFile & FILE_READONLY)) s->st_mode |= S_IWRITE;
    return 0;
}

}  // namespace

extern "C" {

/* _access */
int _access(const char *path, int mode) {
    CrtGuard guard;
    if (mode != 0 && mode != 2 && mode != 4 && mode != 6) return os_fail(36);
    return access_file(path, mode);
}

/* _chmod */
int _chmod(const char *path, int permission) {
    CrtGuard guard;
    if (!valid_permission(permission)) return os_fail(36);
    FILESTATUS3 info;
    if (query(path, &info) != 0) return os_fail(23);
    // 256 alone means read-only; 128 and 384 both include writing and clear the attribute. The
    // other attributes and the stamps go back as they were read.
    if (permission == 256) info.attrFile |= FILE_READONLY;
    else info.attrFile &= ~uint32_t(FILE_READONLY);
    uint32_t rc = DosSetPathInfo(path, FIL_STANDARD, &info, sizeof info, DSPI_WRTTHRU);
    return rc == 0 ? 0 : os_host_fail(rc);
}

/* _umask */
int _umask(int permission) {
    CrtGuard guard;
    if (!valid_permission(permission)) return os_fail(36);
    RuntimeGlobals &g = _crt_globals;
    uint32_t rc = _RequestSem(&g.mode_mask_lock, SEM_INDEFINITE_WAIT);
    if (rc != 0) return os_host_fail(rc);
    int old = int(g.umask);
    g.umask = uint32_t(permission) & 0x180;
    if (_ReleaseSem(&g.mode_mask_lock) != 0) _internal_err("_umask", 1);
    return old;
}

/* _stat */
int _stat(const char *path, struct stat *s) {
    CrtGuard guard;
    return stat_path(path, s);
}

/* _fstat */
int _fstat(int handle, struct stat *s) {
    CrtGuard guard;
    return stat_handle(handle, s);
}

/* _utime */
int _utime(const char *path, struct utimbuf *times) {
    CrtGuard guard;
    return set_time(path, times);
}

}  // extern "C"
