// File status and attributes: _access, _chmod, _umask, _stat, _utime.
#include <ctype.h>
#include <string.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/utime.h>
#include "os/os_internal.h"
#include "runtime/guard.h"

static_assert(sizeof(struct stat) == 32, "stat record: seven 16-bit fields, size, three times");
static_assert(offsetof(struct stat, st_size) == 16);

namespace {

bool valid_permission(int p) { return p == 128 || p == 256 || p == 384; }

uint32_t query(const char *path, FILESTATUS3 *info) {
    if (!path) return ERROR_INVALID_PARAMETER;
    return DosQueryPathInfo(path, FIL_STANDARD, info, sizeof *info);
}

// Executable by its name: at least 5 characters ending in ".com", or whose
// last three characters are "exe" or "cmd".
bool executable_name(const char *path) {
    size_t n = strlen(path);
    if (n < 5) return false;
    const char *e = path + n - 3;
    char x[3] = {char(tolower(e[0])), char(tolower(e[1])), char(tolower(e[2]))};
    if (e[-1] == '.' && memcmp(x, "com", 3) == 0) return true;
    return memcmp(x, "exe", 3) == 0 || memcmp(x, "cmd", 3) == 0;
}

// The calendar time of a stamp; a zero stamp, or the last-write stamp
// itself, gives the modification time.
long stamp_or(const FILESTATUS3 &info, uint16_t date, uint16_t time, long modified) {
    if ((date == 0 && time == 0) || (date == info.fdateLastWrite && time == info.ftimeLastWrite)) return modified;
    return os_stamp_to_time(date, time);
}

void fill_times(const FILESTATUS3 &info, struct stat *s) {
    s->st_mtime = os_stamp_to_time(info.fdateLastWrite, info.ftimeLastWrite);
    s->st_atime = stamp_or(info, info.fdateLastAccess, info.ftimeLastAccess, s->st_mtime);
    s->st_ctime = stamp_or(info, info.fdateCreation, info.ftimeCreation, s->st_mtime);
    s->st_size = long(info.cbFile);
    s->st_nlink = 1;
}

int stat_path(const char *path, struct stat *s) {
    FILESTATUS3 info;
    if (!s || query(path, &info) != 0) return os_fail(23);
    memset(s, 0, sizeof *s);
    fill_times(info, s);
    if (info.attrFile & FILE_DIRECTORY) {
        s->st_mode = S_IFDIR | S_IREAD | S_IWRITE | S_IEXEC;
    } else if (!(info.attrFile & FILE_VOLUME)) {
        s->st_mode = S_IFREG | S_IREAD;
        if (!(info.attrFile & FILE_READONLY)) s->st_mode |= S_IWRITE;
        if (executable_name(path)) s->st_mode |= S_IEXEC;
    }
    int drive;
    if (isalpha((unsigned char)path[0]) && path[1] == ':') {
        drive = tolower((unsigned char)path[0]) - 'a';
    } else {
        uint32_t disk = 3, map;
        DosQueryCurrentDisk(&disk, &map);
        drive = int(disk) - 1;
    }
    s->st_dev = s->st_rdev = (unsigned short)drive;
    return 0;
}

// The file's standard information, as an open for writing would check it.
int access_file(const char *path, int mode) {
    FILESTATUS3 info;
    uint32_t rc = query(path, &info);
    if (mode == 0) return rc == 0 ? 0 : os_fail(23);
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND || rc == ERROR_OPEN_FAILED ||
        rc == ERROR_INVALID_NAME || rc == ERROR_FILENAME_EXCED_RANGE)
        return os_fail(23);
    if (rc != 0) return os_host_fail(rc);
    if (info.attrFile & FILE_DIRECTORY) return os_fail(24);   // a directory does not open
    if ((mode & 2) && (info.attrFile & FILE_READONLY)) return os_fail(24);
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

/* _utime */
int _utime(const char *path, struct utimbuf *times) {
    CrtGuard guard;
    FILESTATUS3 info;
    uint32_t rc = query(path, &info);
    if (rc == ERROR_TOO_MANY_OPEN_FILES) return os_fail(25);
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND || rc == ERROR_OPEN_FAILED) return os_fail(23);
    if (rc != 0 || (info.attrFile & (FILE_DIRECTORY | FILE_READONLY))) return os_fail(24);
    if (times) {
        os_time_to_stamp(times->modtime, &info.fdateLastWrite, &info.ftimeLastWrite);
    } else {
        HostDateTime now;
        rc = DosGetDateTime(&now);
        if (rc != 0) return os_host_fail(rc);
        int years = now.year - 1980;
        if (years < 0) years = 0;
        info.fdateLastWrite = uint16_t(now.day | (now.month << 5) | (years << 9));
        info.ftimeLastWrite = uint16_t((now.seconds / 2) | (now.minutes << 5) | (now.hours << 11));
    }
    rc = DosSetPathInfo(path, FIL_STANDARD, &info, sizeof info, DSPI_WRTTHRU);
    return rc == 0 ? 0 : os_host_fail(rc);
}

}  // extern "C"
