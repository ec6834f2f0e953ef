// Path information: DosQueryPathInfo, DosSetPathInfo, DosSetFileInfo; the host's time
// stamps and attributes over Linux file status.
//
// Stamps are local time (the zone the host clock follows, clock_zone.h) in
// the host's 16-bit date and time words; the creation stamp is the Linux birth time where the file system
// keeps one, else the change time.  A regular file is read-only when its
// owner has no write permission; FILE_ARCHIVED is reported on every regular
// file.
#include "host_internal.h"
#include "clock_zone.h"

#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr uint16_t kFirstDate = (1 << 5) | 1;   // 1 January 1980

// The clock's zone, decoded once per "TZ" text.
const zh::HostZone &clock_zone() {
    static __thread char t_text[128];
    static __thread zh::HostZone t_zone;
    static __thread bool t_valid;
    const char *tz = zh::clock_tz();
    if (!t_valid || strncmp(t_text, tz, sizeof t_text) != 0) {
        zh::parse_host_tz(tz, t_zone, nullptr);
        snprintf(t_text, sizeof t_text, "%s", tz);
        t_valid = strlen(tz) < sizeof t_text;
    }
    return t_zone;
}

int64_t local_seconds(const zh::LocalTime &lt) {
    return zh::days_from_civil(lt.year, lt.month, lt.day) * 86400 + lt.hours * 3600 + lt.minutes * 60 + lt.seconds;
}

// The host stamp of a Linux time under a zone.
void stamp(const zh::HostZone &z, int64_t t, uint16_t *date, uint16_t *time) {
    zh::LocalTime lt;
    local_time(t, z, lt);
    int years = lt.year - 1980;
    if (years < 0) {
        *date = kFirstDate;
        *time = 0;
        return;
    }
    if (years > 127) years = 127;
    *date = uint16_t(lt.day | (lt.month << 5) | (years << 9));
    *time = uint16_t((lt.seconds / 2) | (lt.minutes << 5) | (lt.hours << 11));
}

void fill_status(const struct statx &sx, FILESTATUS3 *fs) {
    const zh::HostZone &z = clock_zone();
    int64_t created = (sx.stx_mask & STATX_BTIME) ? int64_t(sx.stx_btime.tv_sec) : int64_t(sx.stx_ctime.tv_sec);
    int64_t accessed = int64_t(sx.stx_atime.tv_sec), written = int64_t(sx.stx_mtime.tv_sec);
    stamp(z, written, &fs->fdateLastWrite, &fs->ftimeLastWrite);
    if (accessed == written) fs->fdateLastAccess = fs->fdateLastWrite, fs->ftimeLastAccess = fs->ftimeLastWrite;
    else stamp(z, accessed, &fs->fdateLastAccess, &fs->ftimeLastAccess);
    if (created == written) fs->fdateCreation = fs->fdateLastWrite, fs->ftimeCreation = fs->ftimeLastWrite;
    else stamp(z, created, &fs->fdateCreation, &fs->ftimeCreation);
    bool dir = S_ISDIR(sx.stx_mode);
    fs->cbFile = dir ? 0 : (sx.stx_size > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(sx.stx_size));
    uint64_t alloc = uint64_t(sx.stx_blocks) * 512;
    fs->cbFileAlloc = dir ? 0 : (alloc > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(alloc));
    uint32_t attr = dir ? FILE_DIRECTORY : FILE_ARCHIVED;
    if (!dir && !(sx.stx_mode & S_IWUSR)) attr |= FILE_READONLY;
    fs->attrFile = attr;
}

// statx of a host name, with the case-insensitive retry.
APIRET query(const char *name, char *path, size_t cb, struct statx *sx) {
    APIRET rc = zh::map_name(name, path, cb, false);
    if (rc != NO_ERROR) return rc;
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (statx(AT_FDCWD, path, 0, mask, sx) == 0) return NO_ERROR;
    int err = errno;
    if ((err == ENOENT || err == ENOTDIR) && zh::fold_missing(path) && statx(AT_FDCWD, path, 0, mask, sx) == 0)
        return NO_ERROR;
    return zh::path_error(err, path);
}

// Append the components of a host-form relative path to a full name.
bool append_components(char *out, size_t cb, size_t root_len, const char *rest) {
    size_t len = strlen(out);
    while (*rest) {
        while (*rest == '\\' || *rest == '/') ++rest;
        const char *end = rest;
        while (*end && *end != '\\' && *end != '/') ++end;
        size_t n = size_t(end - rest);
        if (n == 0) break;
        if (n == 1 && rest[0] == '.') {
            // the same directory
        } else if (n == 2 && rest[0] == '.' && rest[1] == '.') {
            while (len > root_len && out[len - 1] != '\\') --len;
            if (len > root_len) --len;
            out[len] = 0;
        } else {
            if (len > root_len) {
                if (len + 1 >= cb) return false;
                out[len++] = '\\';
            }
            if (len + n >= cb) return false;
            memcpy(out + len, rest, n);
            len += n;
            out[len] = 0;
        }
        rest = end;
    }
    return true;
}

// Write the stamps and the read-only attribute of fs to the file (a path
// relative to dir, or with a null path the descriptor dir itself).  A stamp
// that is zero, or that the file already has, is left alone (so that
// writing back what was read keeps the finer Linux times).
APIRET apply(int dir, const char *path, const struct statx &sx, const FILESTATUS3 *fs) {
    FILESTATUS3 now;
    fill_status(sx, &now);
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if ((fs->fdateLastAccess || fs->ftimeLastAccess) &&
        (fs->fdateLastAccess != now.fdateLastAccess || fs->ftimeLastAccess != now.ftimeLastAccess))
        times[0].tv_sec = time_t(zh::from_stamp(fs->fdateLastAccess, fs->ftimeLastAccess)), times[0].tv_nsec = 0;
    if ((fs->fdateLastWrite || fs->ftimeLastWrite) &&
        (fs->fdateLastWrite != now.fdateLastWrite || fs->ftimeLastWrite != now.ftimeLastWrite))
        times[1].tv_sec = time_t(zh::from_stamp(fs->fdateLastWrite, fs->ftimeLastWrite)), times[1].tv_nsec = 0;
    if (times[0].tv_nsec != UTIME_OMIT || times[1].tv_nsec != UTIME_OMIT) {
        int r = path ? utimensat(dir, path, times, 0) : futimens(dir, times);
        if (r != 0) return zh::from_errno(errno);
    }
    if (!S_ISDIR(sx.stx_mode)) {
        mode_t mode = sx.stx_mode & 07777;
        mode_t want = (fs->attrFile & FILE_READONLY) ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH))
                                                     : (mode | S_IWUSR);
        if (want != mode && (path ? fchmodat(dir, path, want, 0) : fchmod(dir, want)) != 0)
            return zh::from_errno(errno);
    }
    return NO_ERROR;
}

}  // namespace

namespace zh {

void to_stamp(int64_t t, uint16_t *date, uint16_t *time) { stamp(clock_zone(), t, date, time); }

int64_t from_stamp(uint16_t date, uint16_t time) {
    int64_t local = days_from_civil((date >> 9) + 1980, (date >> 5) & 15, date & 31) * 86400 +
                    (time >> 11) * 3600 + ((time >> 5) & 63) * 60 + (time & 31) * 2;
    // Standard time first, then the daylight correction the zone gives there.
    const zh::HostZone &z = clock_zone();
    int64_t utc = local + z.west;
    zh::LocalTime lt;
    local_time(utc, z, lt);
    return utc + (local - local_seconds(lt));
}

APIRET full_name(const char *name, char *out, size_t cb) {
    uint32_t drive;
    APIRET rc = check_name(name, &drive);
    if (rc != NO_ERROR) return rc;
    char root[PATH_MAX];
    if (!drive_root(drive, root, sizeof root)) return ERROR_INVALID_NAME;
    const char *rest = name;
    if (name[0] && name[1] == ':') rest = name + 2;
    char full[2 * ZH_MAX_PATH + 4];
    full[0] = char('A' + drive - 1);
    full[1] = ':';
    full[2] = '\\';
    full[3] = 0;
    if (rest[0] != '\\' && rest[0] != '/') {
        char dir[ZH_MAX_PATH];
        uint32_t cb_dir = sizeof dir;
        rc = DosQueryCurrentDir(drive, dir, &cb_dir);
        if (rc != NO_ERROR) return rc;
        if (!append_components(full, sizeof full, 3, dir)) return ERROR_FILENAME_EXCED_RANGE;
    }
    if (!append_components(full, sizeof full, 3, rest)) return ERROR_FILENAME_EXCED_RANGE;
    size_t n = strlen(full) + 1;
    if (n > ZH_MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    if (n > cb) return ERROR_BUFFER_OVERFLOW;
    memcpy(out, full, n);
    return NO_ERROR;
}

bool file_is_open(uint64_t dev, uint64_t ino) {
    DIR *d = opendir("/proc/self/fd");
    if (!d) return false;
    int own = dirfd(d);
    bool open = false;
    struct dirent *e;
    while (!open && (e = readdir(d)) != nullptr) {
        if (!isdigit((unsigned char)e->d_name[0])) continue;
        int fd = atoi(e->d_name);
        struct stat st;
        if (fd != own && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_dev) == dev &&
            uint64_t(st.st_ino) == ino)
            open = true;
    }
    closedir(d);
    return open;
}

APIRET handle_status(int fd, FILESTATUS3 *fs) {
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return from_errno(errno);
    fill_status(sx, fs);
    return NO_ERROR;
}

}  // namespace zh

extern "C" {

/* DosQueryPathInfo */
APIRET DosQueryPathInfo(const char *name, uint32_t level, void *buf, uint32_t cb) {
    if (!name || !buf) return ERROR_INVALID_PARAMETER;
    if (level == FIL_QUERYFULLNAME) return zh::full_name(name, static_cast<char *>(buf), cb);
    if (level != FIL_STANDARD) return ERROR_INVALID_PARAMETER;
    if (cb < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    char path[PATH_MAX];
    struct statx sx;
    APIRET rc = query(name, path, sizeof path, &sx);
    if (rc != NO_ERROR) return rc;
    fill_status(sx, static_cast<FILESTATUS3 *>(buf));
    return NO_ERROR;
}

/* DosSetPathInfo */
APIRET DosSetPathInfo(const char *name, uint32_t level, void *buf, uint32_t cb, uint32_t options) {
    if (!name || !buf || level != FIL_STANDARD) return ERROR_INVALID_PARAMETER;
    if (cb < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    char path[PATH_MAX];
    struct statx sx;
    APIRET rc = query(name, path, sizeof path, &sx);
    if (rc != NO_ERROR) return rc;
    return apply(AT_FDCWD, path, sx, static_cast<const FILESTATUS3 *>(buf));
}

/* DosSetFileInfo */
APIRET DosSetFileInfo(HFILE h, uint32_t level, void *buf, uint32_t cb) {
    if (!buf || level != FIL_STANDARD) return ERROR_INVALID_PARAMETER;
    if (cb < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    struct statx sx;
    if (statx(int(h), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return zh::from_errno(errno);
    return apply(int(h), nullptr, sx, static_cast<const FILESTATUS3 *>(buf));
}

}  // extern "C"
