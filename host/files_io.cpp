// File services: DosOpen with share modes, DosClose, positions and sizes,
// duplicates, handle states and limits, file information, DosForceDelete.
//
// A handle is the Linux descriptor.  Every handle opened here has an entry
// in the handle table below: its open mode (for DosQueryFHState), whether it
// is a regular file, and for share modes the descriptor that carries the
// share locks.
//
// Share modes: each open of a regular file holds shared open-file-
// description locks on four bytes far beyond any data (2^62 + 0..3): "open
// for reading", "open for writing", "denies reading", "denies writing".  A
// new open tests the bytes that would conflict (a lock test reports the
// locks of every other open file description, in this process or another)
// while it holds an exclusive flock() on the file, which makes test and
// take one step.  Shared locks need a readable descriptor: a write-only
// handle keeps a second, read-only descriptor of the same file for them;
// when that cannot be opened the handle is not protected (noted in
// docs/architecture.md).
#define _FILE_OFFSET_BITS 64
#include "host_internal.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr uint32_t kPathMax = 4096;

// ---- the handle table -----------------------------------------------------
struct ShareLocks {     // shared by a handle and its duplicates
    int fd;             // descriptor holding the locks; -1 when they live on the handle itself
    int refs;
};

struct HandleEntry {
    uint32_t open_mode;     // as given to DosOpen
    uint8_t known;          // opened or duplicated through this service
    uint8_t regular;        // a regular file
    ShareLocks *share;
};

pthread_mutex_t g_table_lock = PTHREAD_MUTEX_INITIALIZER;
HandleEntry *g_table;
uint32_t g_table_size;

// The entry of fd, growing the table; caller holds g_table_lock.
HandleEntry *entry_of(int fd) {
    if (fd < 0) return nullptr;
    if (uint32_t(fd) >= g_table_size) {
        uint32_t size = g_table_size ? g_table_size : 256;
        while (size <= uint32_t(fd)) size *= 2;
        auto *t = static_cast<HandleEntry *>(realloc(g_table, size * sizeof(HandleEntry)));
        if (!t) return nullptr;
        memset(t + g_table_size, 0, (size - g_table_size) * sizeof(HandleEntry));
        g_table = t;
        g_table_size = size;
    }
    return &g_table[fd];
}

void drop_share(ShareLocks *s) {
    if (s && --s->refs == 0) {
        if (s->fd >= 0) close(s->fd);
        free(s);
    }
}

// Forget fd's entry (it is being closed or replaced); caller holds the lock.
void forget(int fd) {
    if (fd < 0 || uint32_t(fd) >= g_table_size) return;
    drop_share(g_table[fd].share);
    g_table[fd] = HandleEntry{};
}

// Whether fd is a regular file; false with *rc set when fd is bad.
bool is_regular(int fd, APIRET *rc) {
    *rc = NO_ERROR;
    pthread_mutex_lock(&g_table_lock);
    if (uint32_t(fd) < g_table_size && g_table[fd].known) {
        bool r = g_table[fd].regular;
        pthread_mutex_unlock(&g_table_lock);
        return r;
    }
    pthread_mutex_unlock(&g_table_lock);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *rc = zh::from_errno(errno);
        return false;
    }
    return S_ISREG(st.st_mode);
}

// ---- handle limit ---------------------------------------------------------
pthread_once_t g_limit_once = PTHREAD_ONCE_INIT;
rlim_t g_ceiling;

void init_limit() {
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return;
    g_ceiling = rl.rlim_max;
    const char *v = getenv("ZEPHOST_MAX_FH");
    if (v && *v) {
        unsigned long n = strtoul(v, nullptr, 10);
        if (n >= 8 && (rl.rlim_max == RLIM_INFINITY || n < rl.rlim_max)) g_ceiling = n;
    }
    if (rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > g_ceiling) {
        rl.rlim_cur = g_ceiling;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
}

// ---- share modes ---------------------------------------------------------
constexpr off_t kShareBase = off_t(1) << 62;
enum { kOpenRead, kOpenWrite, kDenyRead, kDenyWrite };

bool byte_taken(int fd, int which) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + which;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

bool take_byte(int fd, int which) {
    struct flock fl = {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + which;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Hold the file's gate (an exclusive flock) for at most about two seconds.
bool enter_gate(int fd) {
    for (int i = 0; i < 20000; ++i) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        usleep(100);
    }
    return false;
}

// Apply the share mode of a new handle on a regular file.  Returns 0, 32 on
// a conflict; *out receives the lock record (null when unprotected).
APIRET claim_share(int fd, uint32_t access, uint32_t share, ShareLocks **out) {
    *out = nullptr;
    int lock_fd = fd;
    if (access == OPEN_ACCESS_WRITEONLY) {
        char self[40];
        snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        lock_fd = open(self, O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (lock_fd < 0) return NO_ERROR;  // unreadable file: not protected
    }
    bool reads = access != OPEN_ACCESS_WRITEONLY, writes = access != OPEN_ACCESS_READONLY;
    bool deny_read = share == OPEN_SHARE_DENYREADWRITE || share == OPEN_SHARE_DENYREAD;
    bool deny_write = share == OPEN_SHARE_DENYREADWRITE || share == OPEN_SHARE_DENYWRITE;
    APIRET rc = NO_ERROR;
    if (!enter_gate(lock_fd)) {
        rc = ERROR_SHARING_VIOLATION;
    } else {
        if ((reads && byte_taken(lock_fd, kDenyRead)) || (writes && byte_taken(lock_fd, kDenyWrite)) ||
            (deny_read && byte_taken(lock_fd, kOpenRead)) || (deny_write && byte_taken(lock_fd, kOpenWrite)))
            rc = ERROR_SHARING_VIOLATION;
        else if ((reads && !take_byte(lock_fd, kOpenRead)) || (writes && !take_byte(lock_fd, kOpenWrite)) ||
                 (deny_read && !take_byte(lock_fd, kDenyRead)) || (deny_write && !take_byte(lock_fd, kDenyWrite)))
            rc = ERROR_SHARING_BUFFER_EXCEEDED;
        flock(lock_fd, LOCK_UN);
    }
    if (rc != NO_ERROR) {
        if (lock_fd != fd) close(lock_fd);
        return rc;
    }
    auto *s = static_cast<ShareLocks *>(malloc(sizeof(ShareLocks)));
    if (!s) {
        if (lock_fd != fd) close(lock_fd);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    *s = ShareLocks{lock_fd == fd ? -1 : lock_fd, 1};
    *out = s;
    return NO_ERROR;
}

}  // namespace

namespace zh {

// Whether a handle opened by DosOpen, in any process, has the file open
// (its "open for reading" or "open for writing" lock is held): 1 or 0, or
// -1 when the file cannot be opened to look.
int opened_through_host(const char *path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + kOpenRead;
    fl.l_len = 2;   // kOpenRead and kOpenWrite
    int taken = fcntl(fd, F_OFD_GETLK, &fl) == 0 ? fl.l_type != F_UNLCK : -1;
    close(fd);
    return taken;
}

}  // namespace zh

namespace {

// ---- names -----------------------------------------------------------------
// 2 when the directory of path exists, else 3.
APIRET missing_code(const char *path) {
    char dir[kPathMax];
    strncpy(dir, path, sizeof dir - 1);
    dir[sizeof dir - 1] = 0;
    char *slash = strrchr(dir, '/');
    if (!slash) return ERROR_FILE_NOT_FOUND;
    if (slash == dir) slash[1] = 0;
    else *slash = 0;
    struct stat st;
    return stat(dir, &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

APIRET open_failure(int err, const char *path) {
    if (err == ENOENT) return missing_code(path);
    return zh::from_errno(err);
}

// Linux path of a host name; rc on failure.
APIRET map_name(const char *name, char *path) {
    if (!name) return ERROR_INVALID_PARAMETER;
    if (!*name) return ERROR_FILE_NOT_FOUND;
    return ZhMapPath(name, path, kPathMax);
}

}  // namespace

extern "C" {

/* DosOpen */
APIRET DosOpen(const char *name, HFILE *ph, uint32_t *action, uint32_t initial_size, uint32_t attribute,
               uint32_t open_flags, uint32_t open_mode, void *ea) {
    pthread_once(&g_limit_once, init_limit);
    if (!ph) return ERROR_INVALID_PARAMETER;
    uint32_t access = open_mode & 7, share = open_mode & 0x70;
    uint32_t if_exists = open_flags & 0x0F, if_new = open_flags & 0xF0;
    if (access > OPEN_ACCESS_READWRITE || share < OPEN_SHARE_DENYREADWRITE || share > OPEN_SHARE_DENYNONE ||
        if_exists > OPEN_ACTION_REPLACE_IF_EXISTS || (if_new != 0 && if_new != OPEN_ACTION_CREATE_IF_NEW) ||
        (if_exists == 0 && if_new == 0))
        return ERROR_INVALID_PARAMETER;
    char path[kPathMax];
    APIRET rc = map_name(name, path);
    if (rc != NO_ERROR) return rc;

    int flags = (access == OPEN_ACCESS_READONLY ? O_RDONLY : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY : O_RDWR) |
                O_NOCTTY | O_LARGEFILE;
    if (open_mode & OPEN_FLAGS_NOINHERIT) flags |= O_CLOEXEC;
    if (open_mode & OPEN_FLAGS_WRITE_THROUGH) flags |= O_DSYNC;
    mode_t perm = (attribute & FILE_READONLY) ? 0444 : 0666;
    int fd = -1;
    uint32_t done = FILE_EXISTED;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        fd = open(path, flags);
        if (fd >= 0) break;
        if (errno == EINTR) continue;
        if (errno != ENOENT || if_new != OPEN_ACTION_CREATE_IF_NEW) {
            if (errno == ENOENT && if_new == 0) {
                APIRET m = missing_code(path);
                return m == ERROR_FILE_NOT_FOUND ? APIRET(ERROR_OPEN_FAILED) : m;
            }
            return open_failure(errno, path);
        }
        fd = open(path, flags | O_CREAT | O_EXCL, perm);
        if (fd >= 0) {
            done = FILE_CREATED;
            break;
        }
        if (errno != EEXIST) return open_failure(errno, path);
    }
    if (fd < 0) return ERROR_OPEN_FAILED;

    struct stat st;
    if (fstat(fd, &st) != 0) {
        rc = zh::from_errno(errno);
        close(fd);
        return rc;
    }
    if (S_ISDIR(st.st_mode)) {
        close(fd);
        return ERROR_DIRECTORY;
    }
    if (done == FILE_EXISTED && if_exists == OPEN_ACTION_FAIL_IF_EXISTS) {
        close(fd);
        return ERROR_OPEN_FAILED;
    }
    // An existing read-only file opens for reading only, whoever asks
    // (Linux lets root write it).
    if (done == FILE_EXISTED && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR) && access != OPEN_ACCESS_READONLY) {
        close(fd);
        return ERROR_ACCESS_DENIED;
    }
    bool regular = S_ISREG(st.st_mode);
    ShareLocks *locks = nullptr;
    if (regular) {
        rc = claim_share(fd, access, share, &locks);
        if (rc != NO_ERROR) {
            close(fd);
            return rc;
        }
        bool replace = done == FILE_EXISTED && if_exists == OPEN_ACTION_REPLACE_IF_EXISTS;
        if (replace || (done == FILE_CREATED && initial_size > 0)) {
            if (ftruncate(fd, replace ? 0 : off_t(initial_size)) != 0 ||
                (replace && initial_size > 0 && ftruncate(fd, off_t(initial_size)) != 0)) {
                rc = zh::from_errno(errno);
                drop_share(locks);
                close(fd);
                if (done == FILE_CREATED) unlink(path);
                return rc;
            }
            if (replace) done = FILE_TRUNCATED;
        }
    }
    pthread_mutex_lock(&g_table_lock);
    HandleEntry *e = entry_of(fd);
    if (e) {
        drop_share(e->share);
        *e = HandleEntry{open_mode, 1, uint8_t(regular), locks};
    }
    pthread_mutex_unlock(&g_table_lock);
    if (!e) drop_share(locks);
    *ph = HFILE(fd);
    if (action) *action = done;
    return NO_ERROR;
}

/* DosClose */
APIRET DosClose(HFILE h) {
    int fd = int(h);
    if (fd < 0 || fcntl(fd, F_GETFD) < 0) return ERROR_INVALID_HANDLE;
    pthread_mutex_lock(&g_table_lock);
    forget(fd);
    pthread_mutex_unlock(&g_table_lock);
    if (close(fd) != 0 && errno != EINTR) return zh::from_errno(errno);
    return NO_ERROR;
}

/* DosSetFilePtr */
APIRET DosSetFilePtr(HFILE h, int32_t distance, uint32_t method, uint32_t *newpos) {
    int fd = int(h);
    if (method > FILE_END) return ERROR_INVALID_PARAMETER;
    APIRET rc;
    if (!is_regular(fd, &rc)) return rc != NO_ERROR ? rc : APIRET(ERROR_SEEK_ON_DEVICE);
    off_t base = 0;
    if (method == FILE_CURRENT) {
        base = lseek(fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        base = fstat(fd, &st) == 0 ? st.st_size : -1;
    }
    if (base < 0) return zh::from_errno(errno);
    off_t target = base + distance;
    if (target < 0) return ERROR_NEGATIVE_SEEK;
    if (target > 0x7FFFFFFF) return ERROR_INVALID_PARAMETER;
    if (lseek(fd, target, SEEK_SET) < 0) return zh::from_errno(errno);
    if (newpos) *newpos = uint32_t(target);
    return NO_ERROR;
}

/* DosSetFileSize */
APIRET DosSetFileSize(HFILE h, uint32_t size) {
    int rc;
    do rc = ftruncate(int(h), off_t(size));
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? APIRET(NO_ERROR) : zh::from_errno(errno == EINVAL ? EBADF : errno);
}

/* DosResetBuffer */
APIRET DosResetBuffer(HFILE h) {
    struct stat st;
    return fstat(int(h), &st) == 0 ? APIRET(NO_ERROR) : zh::from_errno(errno);
}

/* DosDupHandle */
APIRET DosDupHandle(HFILE h, HFILE *target) {
    pthread_once(&g_limit_once, init_limit);
    int fd = int(h);
    if (!target) return ERROR_INVALID_PARAMETER;
    if (fd < 0 || fcntl(fd, F_GETFD) < 0) return ERROR_INVALID_HANDLE;
    int nfd;
    pthread_mutex_lock(&g_table_lock);
    if (*target == 0xFFFFFFFFu) {
        nfd = dup(fd);
    } else {
        int t = int(*target);
        struct rlimit rl;
        if (t < 0 || (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rlim_t(t) >= rl.rlim_cur)) {
            pthread_mutex_unlock(&g_table_lock);
            return ERROR_INVALID_TARGET_HANDLE;
        }
        if (t != fd) forget(t);
        nfd = t == fd ? t : dup2(fd, t);
    }
    if (nfd < 0) {
        int err = errno;
        pthread_mutex_unlock(&g_table_lock);
        return err == EBADF ? APIRET(ERROR_INVALID_TARGET_HANDLE) : zh::from_errno(err);
    }
    if (nfd != fd && uint32_t(fd) < g_table_size && g_table[fd].known) {
        HandleEntry copy = g_table[fd];
        HandleEntry *e = entry_of(nfd);
        if (e) {
            if (copy.share) copy.share->refs++;
            copy.open_mode &= ~uint32_t(OPEN_FLAGS_NOINHERIT);
            *e = copy;
        }
    }
    pthread_mutex_unlock(&g_table_lock);
    *target = HFILE(nfd);
    return NO_ERROR;
}

/* DosQueryFHState */
APIRET DosQueryFHState(HFILE h, uint32_t *mode) {
    int fd = int(h);
    int fl = fd < 0 ? -1 : fcntl(fd, F_GETFL);
    int fdfl = fd < 0 ? -1 : fcntl(fd, F_GETFD);
    if (fl < 0 || fdfl < 0) return ERROR_INVALID_HANDLE;
    uint32_t m = OPEN_SHARE_DENYNONE;
    pthread_mutex_lock(&g_table_lock);
    if (uint32_t(fd) < g_table_size && g_table[fd].known) m = g_table[fd].open_mode & ~uint32_t(7 | OPEN_FLAGS_NOINHERIT);
    pthread_mutex_unlock(&g_table_lock);
    int acc = fl & O_ACCMODE;
    m |= acc == O_RDONLY ? OPEN_ACCESS_READONLY : acc == O_WRONLY ? OPEN_ACCESS_WRITEONLY : OPEN_ACCESS_READWRITE;
    if (fdfl & FD_CLOEXEC) m |= OPEN_FLAGS_NOINHERIT;
    if (mode) *mode = m;
    return NO_ERROR;
}

/* DosSetRelMaxFH */
APIRET DosSetRelMaxFH(int32_t *delta, uint32_t *newmax) {
    pthread_once(&g_limit_once, init_limit);
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return zh::from_errno(errno);
    int64_t want = int64_t(rl.rlim_cur) + (delta ? *delta : 0);
    if (delta && *delta > 0 && rl.rlim_cur >= g_ceiling) return ERROR_NOT_ENOUGH_MEMORY;
    if (want > int64_t(g_ceiling)) want = int64_t(g_ceiling);
    if (want < 20) want = 20;
    rl.rlim_cur = rlim_t(want);
    if (setrlimit(RLIMIT_NOFILE, &rl) != 0) return zh::from_errno(errno);
    if (newmax) *newmax = uint32_t(want);
    return NO_ERROR;
}

/* DosQueryFileInfo */
APIRET DosQueryFileInfo(HFILE h, uint32_t level, void *buf, uint32_t cb) {
    if (level != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (!buf || cb < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    return zh::handle_status(int(h), static_cast<FILESTATUS3 *>(buf));
}


}  // extern "C"
