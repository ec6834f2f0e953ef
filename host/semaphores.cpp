// Event semaphores: DosCreateEventSem, DosOpenEventSem, DosCloseEventSem,
// DosPostEventSem, DosResetEventSem, DosWaitEventSem.
//
// A handle is (generation << 16) | slot, so a handle that was closed and
// whose slot was reused is still refused.  A post wakes every waiter and
// leaves the event posted until it is reset.  Waiters sleep on a futex word
// that every post changes, so that a signal whose handler takes an
// exception on the waiting thread interrupts the wait (ERROR_INTERRUPT).
// A post makes the wake-up system call only when a waiter sleeps: the
// sleepers are counted under the event's mutex, where a post reads them.
#include "host_internal.h"

#include <linux/futex.h>
#include <limits.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

struct EventSem {
    pthread_mutex_t mutex;
    volatile uint32_t wake;  // futex word, changed by every post
    uint32_t post_count;   // posts since the last reset; 0 = reset
    uint32_t sleepers;     // waiters inside futex_wait (or about to enter it)
    uint32_t opens;        // create + opens - closes
    uint16_t generation;
    bool in_use;
    bool shared;
};

constexpr uint32_t kMaxSems = 65535;
pthread_mutex_t g_table_lock = PTHREAD_MUTEX_INITIALIZER;
EventSem **g_table;  // slot 0 unused
uint32_t g_size;
uint32_t g_free_hint = 1;

// The event of handle h, or null.  Caller holds g_table_lock.
EventSem *find_locked(HEV h) {
    uint32_t slot = h & 0xFFFF;
    EventSem *s = (slot && slot < g_size) ? g_table[slot] : nullptr;
    if (s && (!s->in_use || s->generation != (h >> 16))) s = nullptr;
    return s;
}

EventSem *lookup(HEV h) {
    zh::lock(&g_table_lock);
    EventSem *s = find_locked(h);
    zh::unlock(&g_table_lock);
    return s;
}

// Sleep while *word holds seen, until the absolute CLOCK_MONOTONIC deadline
// (null: no limit); returns 0 or the errno of the futex call.
int futex_wait(volatile uint32_t *word, uint32_t seen, const struct timespec *deadline) {
    long rc = syscall(SYS_futex, word, FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, seen, deadline, nullptr,
                      FUTEX_BITSET_MATCH_ANY);
    return rc == 0 ? 0 : errno;
}

void futex_wake_all(volatile uint32_t *word) {
    syscall(SYS_futex, word, FUTEX_WAKE | FUTEX_PRIVATE_FLAG, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace

struct timespec zh::deadline_after(uint32_t timeout_ms) {
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeout_ms / 1000;
    deadline.tv_nsec += long(timeout_ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) { deadline.tv_sec++; deadline.tv_nsec -= 1000000000L; }
    return deadline;
}

extern "C" {

/* DosCreateEventSem */
APIRET DosCreateEventSem(const char *name, HEV *phev, uint32_t attr, uint32_t posted) {
    if (!phev) return ERROR_INVALID_PARAMETER;
    if (name && *name) return ERROR_INVALID_NAME;  // named semaphores are not offered
    if (attr & ~uint32_t(DC_SEM_SHARED)) return ERROR_INVALID_PARAMETER;
    if (attr & DC_SEM_SHARED) return zh::shared_sem_create(phev, posted);
    zh::lock(&g_table_lock);
    uint32_t slot = 0;
    for (uint32_t i = g_free_hint; i < g_size; ++i)
        if (!g_table[i] || !g_table[i]->in_use) { slot = i; break; }
    if (!slot) {
        if (g_size >= kMaxSems) {
            zh::unlock(&g_table_lock);
            return ERROR_TOO_MANY_SEMAPHORES;
        }
        uint32_t size = g_size ? g_size * 2 : 256;
        if (size > kMaxSems) size = kMaxSems;
        auto *t = static_cast<EventSem **>(realloc(g_table, size * sizeof(EventSem *)));
        if (!t) { zh::unlock(&g_table_lock); return ERROR_NOT_ENOUGH_MEMORY; }
        memset(t + g_size, 0, (size - g_size) * sizeof(EventSem *));
        slot = g_size ? g_size : 1;
        g_table = t;
        g_size = size;
    }
    EventSem *s = g_table[slot];
    if (!s) {
        s = static_cast<EventSem *>(calloc(1, sizeof(EventSem)));
        if (!s) { zh::unlock(&g_table_lock); return ERROR_NOT_ENOUGH_MEMORY; }
        pthread_mutex_init(&s->mutex, nullptr);
        g_table[slot] = s;
    }
    s->generation = uint16_t(s->generation + 1) ? uint16_t(s->generation + 1) : 1;
    s->post_count = posted ? 1 : 0;
    s->opens = 1;
    s->shared = attr & DC_SEM_SHARED;
    s->in_use = true;
    g_free_hint = slot + 1;
    *phev = (uint32_t(s->generation) << 16) | slot;
    zh::unlock(&g_table_lock);
    return NO_ERROR;
}

/* DosOpenEventSem: only by handle, for events created shared. */
APIRET DosOpenEventSem(const char *name, HEV *phev) {
    if (!phev) return ERROR_INVALID_PARAMETER;
    if (name && *name) return ERROR_FILE_NOT_FOUND;
    if (zh::is_shared_sem(*phev)) return zh::shared_sem_open(*phev);
    // The handle is checked and the open counted under the table lock, as
    // DosCloseEventSem uncounts it: no count is lost, and a handle closed
    // meanwhile is refused rather than revived.
    zh::lock(&g_table_lock);
    EventSem *s = find_locked(*phev);
    if (s) ++s->opens;
    zh::unlock(&g_table_lock);
    return s ? NO_ERROR : ERROR_INVALID_HANDLE;
}

/* DosCloseEventSem */
APIRET DosCloseEventSem(HEV h) {
    if (zh::is_shared_sem(h)) return zh::shared_sem_close(h);
    zh::lock(&g_table_lock);
    EventSem *s = find_locked(h);
    if (!s) {
        zh::unlock(&g_table_lock);
        return ERROR_INVALID_HANDLE;
    }
    if (--s->opens == 0) {
        s->in_use = false;
        uint32_t slot = h & 0xFFFF;
        if (slot < g_free_hint) g_free_hint = slot;
    }
    zh::unlock(&g_table_lock);
    return NO_ERROR;
}

/* DosPostEventSem */
APIRET DosPostEventSem(HEV h) {
    if (zh::is_shared_sem(h)) return zh::shared_sem_post(h);
    EventSem *s = lookup(h);
    if (!s) return ERROR_INVALID_HANDLE;
    zh::lock(&s->mutex);
    APIRET rc = s->post_count ? ERROR_ALREADY_POSTED : NO_ERROR;
    ++s->post_count;
    __atomic_add_fetch(&s->wake, 1u, __ATOMIC_SEQ_CST);
    // A waiter counts itself and reads the word under the mutex before it
    // sleeps: one not counted here sees this post before it would sleep.
    bool sleepers = s->sleepers != 0;
    zh::unlock(&s->mutex);
    if (sleepers) futex_wake_all(&s->wake);
    return rc;
}

/* DosResetEventSem */
APIRET DosResetEventSem(HEV h, uint32_t *post_count) {
    if (zh::is_shared_sem(h)) return zh::shared_sem_reset(h, post_count);
    EventSem *s = lookup(h);
    if (!s) return ERROR_INVALID_HANDLE;
    zh::lock(&s->mutex);
    uint32_t n = s->post_count;
    s->post_count = 0;
    zh::unlock(&s->mutex);
    if (post_count) *post_count = n;
    return n ? NO_ERROR : ERROR_ALREADY_RESET;
}

/* DosWaitEventSem */
APIRET DosWaitEventSem(HEV h, uint32_t timeout_ms) {
    if (zh::is_shared_sem(h)) return zh::shared_sem_wait(h, timeout_ms);
    EventSem *s = lookup(h);
    if (!s) return ERROR_INVALID_HANDLE;
    struct timespec deadline;
    if (timeout_ms != SEM_INDEFINITE_WAIT) deadline = zh::deadline_after(timeout_ms);
    APIRET rc = NO_ERROR;
    uint32_t mark = zh::interrupt_mark();
    zh::lock(&s->mutex);
    while (s->post_count == 0) {
        if (timeout_ms == 0) {
            rc = ERROR_TIMEOUT;
            break;
        }
        uint32_t seen = s->wake;
        ++s->sleepers;
        zh::unlock(&s->mutex);
        int err = futex_wait(&s->wake, seen, timeout_ms == SEM_INDEFINITE_WAIT ? nullptr : &deadline);
        zh::lock(&s->mutex);
        --s->sleepers;
        if (s->post_count != 0) break;
        if (err == ETIMEDOUT) {
            rc = ERROR_TIMEOUT;
            break;
        }
        if (err == EINTR && zh::interrupted_since(mark)) {
            rc = ERROR_INTERRUPT;
            break;
        }
    }
    zh::unlock(&s->mutex);
    return rc;
}

}  // extern "C"
