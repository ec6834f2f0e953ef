// The case-insensitive match of host names: a component that does not
// exist under its exact name is replaced by the entry of its directory
// that differs only in case.  Directory listings are kept for it, so that
// a missing name in a known directory costs a stat of the directory; and
// path_error tells a missing name (2) from a missing directory (3).
#include "host_internal.h"

#include <ctype.h>
#include <dirent.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>

namespace {

constexpr uint32_t kMaxName = 4096;

bool exists(const char *path) {
    struct stat st;
    return lstat(path, &st) == 0;
}

// Directory listings kept for the case-insensitive match, so that looking
// up a missing name costs a stat of its directory instead of a scan.  An
// entry is trusted while the directory's identity and its modification and
// change times are unchanged; a listing is kept only when those times lay
// well in the past when it was read (Linux stamps directories with a coarse
// clock, so a change within the same tick could otherwise go unseen: 25 ms
// is more than a tick at any kernel rate of 100 Hz and above).
constexpr int kCachedDirs = 8;
constexpr int64_t kSettledNs = 25 * 1000 * 1000;


struct Listing {
    char dir[kMaxName];
    dev_t dev;
    ino_t ino;
    struct timespec mtime, ctime;
    char *names;          // a length byte and the NUL-terminated name, one after the other
    size_t size;
    uint32_t used;        // last use, for replacement
};

pthread_mutex_t g_listing_lock = PTHREAD_MUTEX_INITIALIZER;
Listing g_listings[kCachedDirs];
uint32_t g_listing_clock;

bool same_time(const struct timespec &a, const struct timespec &b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool settled(const struct stat &st) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    auto ns = [](const struct timespec &t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return ns(now) - ns(st.st_mtim) > kSettledNs && ns(now) - ns(st.st_ctim) > kSettledNs;
}

// Search a listing's names for p; copies the match's case into p.
bool search_names(const char *names, size_t size, char *p, size_t len) {
    if (len > 255) return false;
    int first = tolower((unsigned char)p[0]);
    for (const char *n = names; n < names + size; n += 2 + (unsigned char)n[0]) {
        if ((unsigned char)n[0] == len && tolower((unsigned char)n[1]) == first && strcasecmp(n + 1, p) == 0) {
            memcpy(p, n + 1, len);
            return true;
        }
    }
    return false;
}

enum class Match { found, absent, no_directory };

// The directory that the last match on this thread found to exist, so
// that path_error need not look at it again.
__thread char t_seen_dir[kMaxName] __attribute__((tls_model("initial-exec")));

// Replace component p (inside path, terminated) by the case-insensitive
// match from its directory.
Match match_component(char *path, char *p) {
    char dir[kMaxName];
    size_t dlen = size_t(p - path);
    if (dlen == 0) strcpy(dir, ".");
    else { memcpy(dir, path, dlen); dir[dlen] = 0; }
    struct stat st;
    t_seen_dir[0] = 0;
    if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return Match::no_directory;
    memcpy(t_seen_dir, dir, strlen(dir) + 1);
    size_t len = strlen(p);
    zh::lock(&g_listing_lock);
    for (Listing &l : g_listings) {
        if (l.names && l.dev == st.st_dev && l.ino == st.st_ino && same_time(l.mtime, st.st_mtim) &&
            same_time(l.ctime, st.st_ctim) && strcmp(l.dir, dir) == 0) {
            l.used = ++g_listing_clock;
            bool found = search_names(l.names, l.size, p, len);
            zh::unlock(&g_listing_lock);
            return found ? Match::found : Match::absent;
        }
    }
    zh::unlock(&g_listing_lock);
    DIR *d = opendir(dir);
    if (!d) return Match::no_directory;
    size_t cap = 4096, size = 0;
    char *names = static_cast<char *>(malloc(cap));
    struct dirent *e;
    while ((e = readdir(d)) != nullptr) {
        size_t n = strlen(e->d_name) + 1;
        if (n > 256) continue;             // longer than any host name component
        if (names && size + n + 1 > cap) {
            char *more = static_cast<char *>(realloc(names, cap * 2 + n + 1));
            if (!more) { free(names); names = nullptr; }
            else { names = more; cap = cap * 2 + n + 1; }
        }
        if (names) {
            names[size] = char(n - 1);
            memcpy(names + size + 1, e->d_name, n);
            size += n + 1;
        } else if (n - 1 == len && strcasecmp(e->d_name, p) == 0) {
            memcpy(p, e->d_name, len);   // no memory for a listing: match as we go
            closedir(d);
            return Match::found;
        }
    }
    closedir(d);
    if (!names) return Match::absent;
    bool found = search_names(names, size, p, len);
    if (strlen(dir) < sizeof g_listings[0].dir && settled(st)) {
        zh::lock(&g_listing_lock);
        Listing *slot = &g_listings[0];
        for (Listing &l : g_listings)
            if (l.used < slot->used) slot = &l;
        free(slot->names);
        strcpy(slot->dir, dir);
        slot->dev = st.st_dev;
        slot->ino = st.st_ino;
        slot->mtime = st.st_mtim;
        slot->ctime = st.st_ctim;
        slot->names = names;
        slot->size = size;
        slot->used = ++g_listing_clock;
        zh::unlock(&g_listing_lock);
    } else {
        free(names);
    }
    return found ? Match::found : Match::absent;
}

// Walk every component from the start, matching the missing ones.
bool fold_walk(char *path) {
    bool changed = false;
    char *p = path;
    while (*p == '/') ++p;
    while (*p) {
        char *end = strchr(p, '/');
        if (end) *end = 0;
        if (!exists(path) && match_component(path, p) == Match::found) changed = true;
        if (!end) break;
        *end = '/';
        p = end + 1;
        while (*p == '/') ++p;
    }
    return changed;
}

}  // namespace

namespace zh {

bool fold_missing(char *path) {
    size_t n = strlen(path);
    while (n > 1 && path[n - 1] == '/') --n;   // "dir/" names dir
    char saved = path[n];
    path[n] = 0;
    bool changed;
    char *slash = strrchr(path, '/');
    if (!slash) {
        changed = match_component(path, path) == Match::found;
    } else if (slash == path) {
        changed = match_component(path, path + 1) == Match::found;
    } else {
        // Usually only the last component is missing: try its directory first.
        Match m = match_component(path, slash + 1);
        changed = m == Match::found || (m == Match::no_directory && fold_walk(path));
    }
    path[n] = saved;
    return changed;
}

APIRET path_error(int err, const char *path) {
    if (err != ENOENT) return from_errno(err);
    const char *slash = strrchr(path, '/');
    while (slash && slash > path && slash[1] == 0) {   // "dir/" names dir
        const char *q = slash;
        while (q > path && q[-1] == '/') --q;
        slash = nullptr;
        for (const char *r = path; r < q; ++r)
            if (*r == '/') slash = r;
    }
    if (!slash || slash == path) return ERROR_FILE_NOT_FOUND;
    char dir[kMaxName];
    size_t n = size_t(slash - path);
    if (n >= sizeof dir) return ERROR_PATH_NOT_FOUND;
    memcpy(dir, path, n);
    dir[n] = 0;
    // The case-insensitive retry has just looked at it (with or without "/").
    size_t seen = strlen(t_seen_dir);
    if (seen && (strcmp(t_seen_dir, dir) == 0 || (seen == n + 1 && strncmp(t_seen_dir, dir, n) == 0))) {
        t_seen_dir[0] = 0;
        return ERROR_FILE_NOT_FOUND;
    }
    struct stat st;
    if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

}  // namespace zh
