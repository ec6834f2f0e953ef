// opendir, readdir, rewinddir, closedir: a directory read one name at a
// time through the host's find-first/find-next search of "DIR\*", every
// kind of file and subdirectory included ("." and ".." as the host gives
// them).  A DIR belongs to one thread at a time, as POSIX has it.
#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include "os/os_internal.h"

struct _ZepDir {
    HDIR search;
    bool open;                  // the host search is open
    bool pending;               // entry holds a name readdir has not returned
    bool finished;
    FILEFINDBUF3 entry;
    struct dirent result;
    char pattern[ZH_MAX_PATH + 2];
};

namespace {
constexpr uint32_t kEverything = FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY | FILE_ARCHIVED;

// errno of a failed search start.
int search_error(uint32_t rc) {
    switch (rc) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    default: return 60;
    }
}

int report(uint32_t rc) {
    int err = search_error(rc);
    return err == 60 ? os_host_fail(rc) : os_fail(err);
}

// Start (or restart) the search: 0, or -1 with errno.
int start(DIR *d) {
    d->search = HDIR_CREATE;
    uint32_t count = 1;
    uint32_t rc = DosFindFirst(d->pattern, &d->search, kEverything, &d->entry, sizeof d->entry, &count, FIL_STANDARD);
    d->open = rc == 0;
    d->pending = rc == 0;
    d->finished = rc == ERROR_NO_MORE_FILES;
    return rc == 0 || rc == ERROR_NO_MORE_FILES ? 0 : report(rc);
}

void stop(DIR *d) {
    if (d->open) DosFindClose(d->search);
    d->open = false;
}

bool is_directory(const char *name) {
    FILESTATUS3 info;
    return DosQueryPathInfo(name, FIL_STANDARD, &info, sizeof info) == 0 && (info.attrFile & FILE_DIRECTORY);
}

bool exists(const char *name) {
    FILESTATUS3 info;
    return DosQueryPathInfo(name, FIL_STANDARD, &info, sizeof info) == 0;
}
}  // namespace

extern "C" {

/* opendir */
DIR *opendir(const char *name) {
    if (!name) {
        os_fail(EINVAL);
        return nullptr;
    }
    size_t n = strlen(name);
    if (n == 0) {
        os_fail(ENOENT);
        return nullptr;
    }
    if (n + 2 >= size_t(ZH_MAX_PATH)) {
        os_fail(ENAMETOOLONG);
        return nullptr;
    }
    bool root_like = name[n - 1] == '\\' || name[n - 1] == '/' || (n == 2 && name[1] == ':');
    if (!root_like && !is_directory(name)) {
        os_fail(exists(name) ? ENOTDIR : ENOENT);
        return nullptr;
    }
    DIR *d = static_cast<DIR *>(calloc(1, sizeof(DIR)));
    if (!d) return nullptr;
    memcpy(d->pattern, name, n);
    if (!root_like) d->pattern[n++] = '\\';
    d->pattern[n++] = '*';
    d->pattern[n] = 0;
    if (start(d) != 0) {
        free(d);
        return nullptr;
    }
    return d;
}

/* readdir */
struct dirent *readdir(DIR *d) {
    if (!d) {
        os_fail(EBADF);
        return nullptr;
    }
    if (!d->pending && !d->finished) {
        uint32_t count = 1;
        uint32_t rc = DosFindNext(d->search, &d->entry, sizeof d->entry, &count);
        if (rc == ERROR_NO_MORE_FILES) {
            d->finished = true;
        } else if (rc != 0) {
            os_host_fail(rc);
            return nullptr;
        }
    }
    if (d->finished) return nullptr;  // the end: errno unchanged
    d->pending = false;
    d->result.d_ino = 0;
    d->result.d_type = (d->entry.attrFile & FILE_DIRECTORY) ? DT_DIR : DT_REG;
    memcpy(d->result.d_name, d->entry.achName, d->entry.cchName);
    d->result.d_name[d->entry.cchName] = 0;
    return &d->result;
}

/* rewinddir */
void rewinddir(DIR *d) {
    if (!d) return;
    stop(d);
    start(d);
}

/* closedir */
int closedir(DIR *d) {
    if (!d) return os_fail(EBADF);
    stop(d);
    free(d);
    return 0;
}

}  // extern "C"
