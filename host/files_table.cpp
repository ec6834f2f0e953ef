// Handle bookkeeping of the file services: the table of the handles opened
// here (open mode, regular file or not, share locks), share modes,
// DosClose, DosDupHandle and DosQueryFHState.
//
// Share modes: each open of a regular file holds shared open-file-
// description locks on four bytes far beyond any data (2^62 + 0..3): "open
// for reading", "open for writing", "denies reading", "denies writing".  A
// new open tests the bytes that would conflict (a lock test reports the
// locks of every other open file description, in this process or another)
// while it holds an exclusive flock() on the file, which makes test and
// take one step.  Shared locks need a readable descriptor: a write-only
// handle keeps a second, read-only descriptor of the same file for them;
// when that cannot be opened the handle is not protected.
#include "files_internal.h"

#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zh::files {

struct ShareLocks {
    int fd;             // descriptor holding the locks; -1 when they live on the handle itself
    int refs;
};

}  // namespace zh::files

using zh::files::ShareLocks;

namespace {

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

// Forget fd's entry (it is being closed or replaced); caller holds the lock.
void forget(int fd) {
    if (fd < 0 || uint32_t(fd) >= g_table_size) return;
    zh::files::drop_share(g_table[fd].share);
    g_table[fd] = HandleEntry{};
}

constexpr off_t kShareBase = off_t(1) << 62;
enum { kOpenRead, kOpenWrite, kDenyRead, kDenyWrite };

// A lock of type on the share bytes from which, count of them.
struct flock share_bytes(short type, int which, off_t count) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + which;
    fl.l_len = count;
    return fl;
}

bool byte_taken(int fd, int which) {
    struct flock fl = share_bytes(F_WRLCK, which, 1);
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

bool take_byte(int fd, int which) {
    struct flock fl = share_bytes(F_RDLCK, which, 1);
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

}  // namespace

namespace zh {

// Whether a handle opened by DosOpen, in any process, has the file open
// (its "open for reading" or "open for writing" lock is held): 1 or 0, or
// -1 when the file cannot be opened to look.
int opened_through_host(const char *path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct flock fl = share_bytes(F_WRLCK, kOpenRead, 2);   // kOpenRead and kOpenWrite
    int taken = fcntl(fd, F_OFD_GETLK, &fl) == 0 ? fl.l_type != F_UNLCK : -1;
    close(fd);
    return taken;
}

}  // namespace zh

namespace zh::files {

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

void drop_share(ShareLocks *s) {
    if (s && --s->refs == 0) {
        if (s->fd >= 0) close(s->fd);
        free(s);
    }
}

void record_open(int fd, uint32_t open_mode, bool regular, ShareLocks *locks) {
    zh::lock(&g_table_lock);
    HandleEntry *e = entry_of(fd);
    if (e) {
        drop_share(e->share);
        *e = HandleEntry{open_mode, 1, uint8_t(regular), locks};
    }
    zh::unlock(&g_table_lock);
    if (!e) drop_share(locks);
}

bool is_regular(int fd, APIRET *rc) {
    *rc = NO_ERROR;
    zh::lock(&g_table_lock);
    if (uint32_t(fd) < g_table_size && g_table[fd].known) {
        bool r = g_table[fd].regular;
        zh::unlock(&g_table_lock);
        return r;
    }
    zh::unlock(&g_table_lock);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *rc = zh::from_errno(errno);
        return false;
    }
    return S_ISREG(st.st_mode);
}

}  // namespace zh::files

extern "C" {

/* DosClose */
APIRET DosClose(HFILE h) {
    int fd = int(h);
    if (fd < 0 || fcntl(fd, F_GETFD) < 0) return ERROR_INVALID_HANDLE;
    zh::lock(&g_table_lock);
    forget(fd);
    zh::unlock(&g_table_lock);
    if (close(fd) != 0 && errno != EINTR) return zh::from_errno(errno);
    return NO_ERROR;
}

/* DosDupHandle */
APIRET DosDupHandle(HFILE h, HFILE *target) {
    zh::files::init_limits();
    int fd = int(h);
    if (!target) return ERROR_INVALID_PARAMETER;
    if (fd < 0 || fcntl(fd, F_GETFD) < 0) return ERROR_INVALID_HANDLE;
    int nfd;
    zh::lock(&g_table_lock);
    if (*target == 0xFFFFFFFFu) {
        nfd = dup(fd);
    } else {
        int t = int(*target);
        struct rlimit rl;
        if (t < 0 || (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rlim_t(t) >= rl.rlim_cur)) {
            zh::unlock(&g_table_lock);
            return ERROR_INVALID_TARGET_HANDLE;
        }
        if (t != fd) forget(t);
        nfd = t == fd ? t : dup2(fd, t);
    }
    if (nfd < 0) {
        int err = errno;
        zh::unlock(&g_table_lock);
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
    zh::unlock(&g_table_lock);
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
    zh::lock(&g_table_lock);
    if (uint32_t(fd) < g_table_size && g_table[fd].known) m = g_table[fd].open_mode & ~uint32_t(7 | OPEN_FLAGS_NOINHERIT);
    zh::unlock(&g_table_lock);
    int acc = fl & O_ACCMODE;
    m |= acc == O_RDONLY ? OPEN_ACCESS_READONLY : acc == O_WRONLY ? OPEN_ACCESS_WRITEONLY : OPEN_ACCESS_READWRITE;
    if (fdfl & FD_CLOEXEC) m |= OPEN_FLAGS_NOINHERIT;
    if (mode) *mode = m;
    return NO_ERROR;
}

}  // extern "C"
