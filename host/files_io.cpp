// File services: DosOpen, positions and sizes (DosSetFilePtr,
// DosSetFileSize, DosResetBuffer) and the handle limit (DosSetRelMaxFH).
// A handle is the Linux descriptor; files_table.cpp keeps what the host
// knows about each one.
#include "files_internal.h"

#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zh::files;

namespace {

pthread_once_t g_limit_once = PTHREAD_ONCE_INIT;
rlim_t g_ceiling;

// Sets the ceiling to the hard limit, or to ZEPHOST_MAX_FH when that is at least 8 and below it,
// then lowers a soft limit above the ceiling. With hard 4096, soft 1024 and the variable at 100,
// ceiling and soft limit both become 100. Text that is no number parses as 0 and is ignored.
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

}  // namespace

void zh::files::init_limits() { pthread_once(&g_limit_once, init_limit); }
// Reads 0 until init_limits has run, so callers run that first.
uint64_t zh::files::limit_ceiling() { return uint64_t(g_ceiling); }

extern "C" {

/* DosOpen */
APIRET DosOpen(const char *name, HFILE *ph, uint32_t *action, uint32_t initial_size, uint32_t attribute,
               uint32_t open_flags, uint32_t open_mode, void *ea) {
    init_limits();
    if (!ph) return ERROR_INVALID_PARAMETER;
    // Both words are packed fields: open_mode 0x42 gives access 2 and share 0x40.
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
    // Another process may create or delete the name between the two opens, so EEXIST goes back to
    // the plain open. An interrupted open also uses up one of the eight attempts.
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
        // O_EXCL makes success proof that this call created the file; the truncation and unlink
        // decisions below rely on done for that.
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
        // Claimed before any truncation, so a sharing conflict leaves an existing file's contents
        // intact.
        rc = claim_share(fd, access, share, &locks);
        if (rc != NO_ERROR) {
            close(fd);
            return rc;
        }
        bool replace = done == FILE_EXISTED && if_exists == OPEN_ACTION_REPLACE_IF_EXISTS;
        // Replacing cuts to 0 before extending, so no old bytes survive: a 10-byte file replaced
        // with initial_size 4 ends as four zero bytes. An existing file that is merely opened
        // ignores initial_size.
        if (replace || (done == FILE_CREATED && initial_size > 0)) {
            if (ftruncate(fd, replace ? 0 : off_t(initial_size)) != 0 ||
                (replace && initial_size > 0 && ftruncate(fd, off_t(initial_size)) != 0)) {
                rc = zh::from_errno(errno);
                // The locks of a write-only handle sit on a second descriptor, which closing fd
                // alone would leave open.
                drop_share(locks);
                close(fd);
                if (done == FILE_CREATED) unlink(path);
                return rc;
            }
            if (replace) done = FILE_TRUNCATED;
        }
    }
    // Ownership of locks passes to the handle table here; this function must not drop them
    // afterwards.
    record_open(fd, open_mode, regular, locks);
    *ph = HFILE(fd);
    if (action) *action = done;
    return NO_ERROR;
}

/* DosSetFilePtr */
APIRET DosSetFilePtr(HFILE h, int32_t distance, uint32_t method, uint32_t *newpos) {
    int fd = int(h);
    if (method > FILE_END) return ERROR_INVALID_PARAMETER;
    APIRET rc;
    // False with rc still NO_ERROR means a valid handle that is not a regular file; a bad handle
    // returns its own code.
    if (!is_regular(fd, &rc)) return rc != NO_ERROR ? rc : APIRET(ERROR_SEEK_ON_DEVICE);
    off_t base = 0;
    if (method == FILE_CURRENT) {
        base = lseek(fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        base = fstat(fd, &st) == 0 ? st.st_size : -1;
    }
    if (base < 0) return zh::from_errno(errno);
    // The sum is 64-bit, so base 0x7FFFFFFF plus 1 gives 0x80000000 and is refused below instead
    // of wrapping. A refused target leaves the position unmoved.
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
    // ftruncate reports EINVAL for a descriptor it cannot resize, such as a pipe; callers get the
    // bad-handle code for it.
    return rc == 0 ? APIRET(NO_ERROR) : zh::from_errno(errno == EINVAL ? EBADF : errno);
}

/* DosResetBuffer */
APIRET DosResetBuffer(HFILE h) {
    struct stat st;
    return fstat(int(h), &st) == 0 ? APIRET(NO_ERROR) : zh::from_errno(errno);
}

/* DosSetRelMaxFH */
APIRET DosSetRelMaxFH(int32_t *delta, uint32_t *newmax) {
    init_limits();
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return zh::from_errno(errno);
    // A null or zero delta asks for no change. With limit 1024 and ceiling 1030, a delta of 10
    // succeeds but yields 1030, so callers must read newmax; a further increase then fails.
    int64_t want = int64_t(rl.rlim_cur) + (delta ? *delta : 0);
    if (delta && *delta > 0 && rl.rlim_cur >= g_ceiling) return ERROR_NOT_ENOUGH_MEMORY;
    if (want > int64_t(g_ceiling)) want = int64_t(g_ceiling);
    if (want < 20) want = 20;
    rl.rlim_cur = rlim_t(want);
    if (setrlimit(RLIMIT_NOFILE, &rl) != 0) return zh::from_errno(errno);
    if (newmax) *newmax = uint32_t(want);
    return NO_ERROR;
}

}  // extern "C"
