// Searching: DosSearchPath along a path of directories, DosFindFirst,
// DosFindNext and DosFindClose over a directory with a wild-card pattern.
#include "host_internal.h"

#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Slots 2 to 63 serve HDIR_CREATE, so at most 62 such searches are open at once.
constexpr uint32_t kSearches = 64;

// One open search. The position of the DIR stream is what lets DosFindNext carry on where the last
// call stopped.
struct Search {
    bool used;
    DIR *dir;
    // Only the FILE_DIRECTORY bit is looked at, in fill.
    uint32_t attributes;
    char path[PATH_MAX];        // the directory, Linux form, ending in "/"
    // DosFindFirst refuses a last component over 255 characters, so it fits here with its NUL.
    char pattern[256];
};

// Guards the slots and their streams. It is held through a whole fill, so calls on one handle from
// several threads cannot mix their reads.
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
Search g_searches[kSearches];   // index 0 unused, 1 = HDIR_SYSTEM

// Wild-card match without regard to case: * any run, ? one character.
bool matches(const char *pat, const char *name) {
    while (*pat) {
        if (*pat == '*') {
            while (*pat == '*') ++pat;
            // A closing star takes whatever is left of the name, even nothing.
            if (!*pat) return true;
            // Tries the rest of the pattern at each remaining position: for "a*c" and "abc" it
            // fails at "bc" and succeeds at "c". The empty end needs no try, as the rest starts
            // with something that needs a character. The "*.*" rule below also holds for a tail,
            // so "read*.*" matches "readme".
            for (const char *n = name; *n; ++n)
                if (matches(pat, n)) return true;
            // "*.*" also matches names without a dot.
            return pat[0] == '.' && pat[1] == '*' && pat[2] == 0 && !strchr(name, '.');
        }
        if (!*name) return false;
        if (*pat != '?' && tolower((unsigned char)*pat) != tolower((unsigned char)*name)) return false;
        ++pat;
        ++name;
    }
    return *name == 0;
}

// stat follows links, so a link to a file counts and a dangling one does not. Anything that is not
// a directory passes.
bool is_file(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

// A name in one directory element of a search path: the full host name into
// buf when the file is there.
APIRET try_element(const char *element, size_t n, const char *name, char *buf, uint32_t cb) {
    char host[ZH_MAX_PATH + 8], path[PATH_MAX];
    size_t name_len = strlen(name);
    // Leaves room for a separator and the NUL. A combination that is too long counts as not found,
    // so DosSearchPath goes on to the next directory.
    if (n + 1 + name_len >= ZH_MAX_PATH) return ERROR_FILE_NOT_FOUND;
    memcpy(host, element, n);
    size_t len = n;
    // No separator after a colon: "D:" and "x" give "D:x", which is on that drive's current
    // directory, while "D:\x" would be in its root. An empty element leaves the name as it is.
    if (len > 0 && host[len - 1] != '\\' && host[len - 1] != '/' && host[len - 1] != ':') host[len++] = '\\';
    memcpy(host + len, name, name_len + 1);
    if (zh::map_name(host, path, sizeof path, true) != NO_ERROR || !is_file(path)) return ERROR_FILE_NOT_FOUND;
    return zh::full_name(host, buf, cb);
}

// Fill buf with as many entries as fit (at most *count); the search stays
// positioned after the last one returned.
APIRET fill(Search &s, void *buf, uint32_t cb, uint32_t *count) {
    // A count of 0 on entry is treated as 1. used is the byte offset in buf for the next entry.
    uint32_t want = *count ? *count : 1, got = 0, used = 0;
    FILEFINDBUF3 *prev = nullptr;
    while (got < want) {
        // Remembered before the read, so that an entry that does not fit can be read again by the
        // next call.
        long where = telldir(s.dir);
        struct dirent *e = readdir(s.dir);
        if (!e) break;
        if (!matches(s.pattern, e->d_name)) continue;
        char full[PATH_MAX + 256];
        size_t plen = strlen(s.path);
        size_t nlen = strlen(e->d_name);
        // cchName is a single byte, so a longer name could not be described.
        if (plen + nlen + 1 > sizeof full || nlen > 255) continue;
        memcpy(full, s.path, plen);
        memcpy(full + plen, e->d_name, nlen + 1);
        struct statx sx;
        // Follows links, so the target's data is reported. An entry that is gone by now or a
        // dangling link is passed over.
        if (statx(AT_FDCWD, full, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) continue;
        bool dir = S_ISDIR(sx.stx_mode);
        // Directories appear only on request; other entries are returned whatever the attributes
        // say.
        if (dir && !(s.attributes & FILE_DIRECTORY)) continue;
        // The fixed part, the name and its NUL, rounded up to a multiple of 4: 30 bytes take 32.
        uint32_t size = uint32_t((offsetof(FILEFINDBUF3, achName) + nlen + 1 + 3) & ~size_t(3));
        if (used + size > cb) {
            if (got == 0) return ERROR_BUFFER_OVERFLOW;
            seekdir(s.dir, where);
            break;
        }
        auto *f = reinterpret_cast<FILEFINDBUF3 *>(static_cast<char *>(buf) + used);
        FILESTATUS3 st;
        // Where the file system gives no birth time, the time of the last status change stands in
        // for it.
        int64_t created = (sx.stx_mask & STATX_BTIME) ? int64_t(sx.stx_btime.tv_sec) : int64_t(sx.stx_ctime.tv_sec);
        zh::to_stamp(created, &st.fdateCreation, &st.ftimeCreation);
        zh::to_stamp(int64_t(sx.stx_atime.tv_sec), &st.fdateLastAccess, &st.ftimeLastAccess);
        zh::to_stamp(int64_t(sx.stx_mtime.tv_sec), &st.fdateLastWrite, &st.ftimeLastWrite);
        // 0 marks the last entry. When another one follows, the link from prev is set below.
        f->oNextEntryOffset = 0;
        f->fdateCreation = st.fdateCreation;
        f->ftimeCreation = st.ftimeCreation;
        f->fdateLastAccess = st.fdateLastAccess;
        f->ftimeLastAccess = st.ftimeLastAccess;
        f->fdateLastWrite = st.fdateLastWrite;
        f->ftimeLastWrite = st.ftimeLastWrite;
        // The field has 32 bits, so larger files are reported as 0xFFFFFFFF.
        f->cbFile = dir ? 0 : (sx.stx_size > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(sx.stx_size));
        // statx counts blocks of 512 bytes whatever the file system's own block size: 8 blocks are
        // 4096 bytes.
        uint64_t alloc = uint64_t(sx.stx_blocks) * 512;
        f->cbFileAlloc = dir ? 0 : (alloc > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(alloc));
        // Read-only follows from the owner's write bit alone: mode 0444 gives FILE_ARCHIVED with
        // FILE_READONLY.
        f->attrFile = dir ? FILE_DIRECTORY : (FILE_ARCHIVED | ((sx.stx_mode & S_IWUSR) ? 0 : FILE_READONLY));
        f->cchName = uint8_t(nlen);
        memcpy(f->achName, e->d_name, nlen + 1);
        if (prev) prev->oNextEntryOffset = uint32_t(reinterpret_cast<char *>(f) - reinterpret_cast<char *>(prev));
        prev = f;
        used += size;
        ++got;
    }
    *count = got;
    return got ? APIRET(NO_ERROR) : APIRET(ERROR_NO_MORE_FILES);
}

// Call with g_lock held. It also works on a slot never used, whose dir is null.
void close_search(Search &s) {
    if (s.dir) closedir(s.dir);
    s.dir = nullptr;
    s.used = false;
}

}  // namespace

extern "C" {

/* DosSearchPath */
APIRET DosSearchPath(uint32_t control, const char *path, const char *name, char *buf, uint32_t cb) {
    if (!name || !buf || !*name) return ERROR_INVALID_PARAMETER;
    if (strlen(name) >= ZH_MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    if (strpbrk(name, "\\/:")) {
        // A name with a directory: only there.
        char mapped[PATH_MAX];
        APIRET rc = zh::map_name(name, mapped, sizeof mapped, true);
        if (rc != NO_ERROR) return rc;
        return is_file(mapped) ? zh::full_name(name, buf, cb) : APIRET(ERROR_FILE_NOT_FOUND);
    }
    if (control & SEARCH_CUR_DIRECTORY) {
        APIRET rc = try_element("", 0, name, buf, cb);
        // Any other result, success or an error from full_name, ends the search here.
        if (rc != ERROR_FILE_NOT_FOUND) return rc;
    }
    const char *list = path;
    // With this flag path is the name of an environment variable that holds the list, not the list
    // itself.
    if (control & SEARCH_ENVIRONMENT) list = path ? getenv(path) : nullptr;
    APIRET rc = ERROR_FILE_NOT_FOUND;
    // The lambda returns true once there is a result other than "not found"; rc keeps the result
    // of the last directory tried.
    zh::each_search_dir(list, [&](const char *dir, size_t n) {
        rc = try_element(dir, n, name, buf, cb);
        return rc != ERROR_FILE_NOT_FOUND;
    });
    return rc;
}

/* DosFindFirst */
APIRET DosFindFirst(const char *pattern, HDIR *hdir, uint32_t attributes, void *buf, uint32_t cb, uint32_t *count,
                    uint32_t level) {
    if (!pattern || !hdir || !buf || !count || level != FIL_STANDARD) return ERROR_INVALID_PARAMETER;
    size_t n = strlen(pattern);
    if (n == 0) return ERROR_INVALID_NAME;
    if (n >= ZH_MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    // Split off the last component, where the wild cards may stand.
    const char *leaf = pattern;
    // For "D:\src\*.c" leaf ends at "*.c" and the directory part is the 7 characters before it. A
    // colon separates only as the second character; a later one is refused below.
    for (const char *p = pattern; *p; ++p)
        if (*p == '\\' || *p == '/' || (*p == ':' && p == pattern + 1)) leaf = p + 1;
    if (!*leaf || strlen(leaf) > 255 || strpbrk(leaf, "<>|\"\\/:")) return ERROR_INVALID_NAME;
    char dir_host[ZH_MAX_PATH + 2];
    size_t dlen = size_t(leaf - pattern);
    memcpy(dir_host, pattern, dlen);
    dir_host[dlen] = 0;
    // map_name refuses an empty name, so a bare pattern searches ".". "D:*.c" searches "D:.", the
    // current directory of that drive.
    if (dlen == 0) strcpy(dir_host, ".");
    else if (dlen == 2 && dir_host[1] == ':') strcat(dir_host, ".");
    char path[PATH_MAX];
    // The 2 bytes held back leave room for the "/" that may be added to s.path.
    APIRET rc = zh::map_name(dir_host, path, sizeof path - 2, true);
    if (rc != NO_ERROR) return rc;
    struct stat st;
    if (stat(path, &st) != 0) {
        rc = zh::path_error(errno, path);
        // What is missing here is the directory to search, not a file in it, so the error is
        // changed to say so.
        return rc == ERROR_FILE_NOT_FOUND ? APIRET(ERROR_PATH_NOT_FOUND) : rc;
    }
    if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    DIR *d = opendir(path);
    if (!d) return zh::from_errno(errno);
    // The directory is already open at this point, so the error returns below must close d as well
    // as unlock.
    zh::lock(&g_lock);
    uint32_t h = *hdir;
    if (h == HDIR_CREATE) {
        for (h = 2; h < kSearches && g_searches[h].used; ++h) {}
        if (h == kSearches) {
            zh::unlock(&g_lock);
            closedir(d);
            return ERROR_TOO_MANY_OPEN_FILES;
        }
    } else if (h != HDIR_SYSTEM) {
        zh::unlock(&g_lock);
        closedir(d);
        return ERROR_INVALID_HANDLE;
    }
    Search &s = g_searches[h];
    // A new search on HDIR_SYSTEM ends the one before it; a slot found by the scan has nothing to
    // close.
    close_search(s);
    s.used = true;
    s.dir = d;
    s.attributes = attributes;
    size_t plen = strlen(path);
    memcpy(s.path, path, plen);
    if (plen == 0 || path[plen - 1] != '/') s.path[plen++] = '/';
    s.path[plen] = 0;
    strcpy(s.pattern, leaf);
    rc = fill(s, buf, cb, count);
    // A first call that returns no entry leaves no search open and *hdir unchanged, so there is
    // nothing for the caller to close.
    if (rc != NO_ERROR) close_search(s);
    else *hdir = h;
    zh::unlock(&g_lock);
    return rc;
}

/* DosFindNext */
APIRET DosFindNext(HDIR hdir, void *buf, uint32_t cb, uint32_t *count) {
    if (!buf || !count) return ERROR_INVALID_PARAMETER;
    zh::lock(&g_lock);
    APIRET rc = ERROR_INVALID_HANDLE;
    // The range is tested before the slot is read. Running out of entries does not free the slot;
    // DosFindClose does.
    if (hdir >= 1 && hdir < kSearches && g_searches[hdir].used) rc = fill(g_searches[hdir], buf, cb, count);
    zh::unlock(&g_lock);
    return rc;
}

/* DosFindClose */
APIRET DosFindClose(HDIR hdir) {
    zh::lock(&g_lock);
    APIRET rc = ERROR_INVALID_HANDLE;
    if (hdir >= 1 && hdir < kSearches && g_searches[hdir].used) {
        close_search(g_searches[hdir]);
        rc = NO_ERROR;
    }
    zh::unlock(&g_lock);
    return rc;
}

}  // extern "C"
