// Event semaphores shared between processes: the DC_SEM_SHARED events of
// DosCreateEventSem.  They live in one table file per user that every
// process maps; their waiters sleep on a futex word inside it.  Handles
// carry bit 31, a 15-bit generation and the slot.
#include "host_internal.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

// ---- shared events ----------------------------------------------------------------
constexpr uint32_t kSharedBit = 0x80000000u;
constexpr uint32_t kSlots = 4096;

struct SharedEvent {
    volatile uint32_t lock;         // spin lock of the slot
    uint32_t in_use;
    uint32_t generation;            // 1 to 0x7FFF
    volatile uint32_t wake;         // futex word, changed by every post
    uint32_t post_count;
    uint32_t opens;                 // opens in all processes minus closes
    uint32_t creator;               // process that created it
    uint32_t pad;
};
static_assert(sizeof(SharedEvent) == 32);

struct EventTable {
    volatile uint32_t lock;         // taken to claim a slot
    uint32_t pad[7];
    SharedEvent slots[kSlots];
};

EventTable *g_events;
pthread_once_t g_events_once = PTHREAD_ONCE_INIT;

void map_events() {
    char name[64];
    snprintf(name, sizeof name, "/zephost-events-%u", unsigned(getuid()));
    int fd = shm_open(name, O_RDWR | O_CREAT, 0600);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(EventTable)) == 0) {
        void *p = mmap(nullptr, sizeof(EventTable), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) g_events = static_cast<EventTable *>(p);
    }
    close(fd);
}

EventTable *events() {
    pthread_once(&g_events_once, map_events);
    return g_events;
}

void spin_take(volatile uint32_t *word) {
    while (__atomic_exchange_n(word, 1u, __ATOMIC_ACQUIRE)) sched_yield();
}
void spin_give(volatile uint32_t *word) { __atomic_store_n(word, 0u, __ATOMIC_RELEASE); }

// The live slot of a shared handle, taken; null when the handle is stale.
SharedEvent *take_slot(HEV h) {
    EventTable *t = events();
    uint32_t slot = h & 0xFFFF;
    if (!t || !(h & kSharedBit) || slot >= kSlots) return nullptr;
    SharedEvent *s = &t->slots[slot];
    spin_take(&s->lock);
    if (!s->in_use || s->generation != ((h >> 16) & 0x7FFF)) {
        spin_give(&s->lock);
        return nullptr;
    }
    return s;
}

}  // namespace

namespace zh {

bool is_shared_sem(HEV h) { return (h & kSharedBit) != 0; }

APIRET shared_sem_create(HEV *phev, uint32_t posted) {
    EventTable *t = events();
    if (!t) return ERROR_NOT_ENOUGH_MEMORY;
    spin_take(&t->lock);
    // A free slot; failing that, one whose creator has ended without
    // closing it (a process that was killed).
    for (uint32_t i = 1; i < 2 * kSlots; ++i) {
        SharedEvent *s = &t->slots[i % kSlots];
        if (i % kSlots == 0) continue;
        if (s->in_use && (i < kSlots || kill(pid_t(s->creator), 0) == 0 || errno != ESRCH)) continue;
        spin_take(&s->lock);
        s->generation = s->generation % 0x7FFF + 1;
        s->in_use = 1;
        s->post_count = posted ? 1 : 0;
        s->opens = 1;
        s->creator = uint32_t(getpid());
        spin_give(&s->lock);
        spin_give(&t->lock);
        *phev = kSharedBit | (s->generation << 16) | (i % kSlots);
        return NO_ERROR;
    }
    spin_give(&t->lock);
    return ERROR_TOO_MANY_SEMAPHORES;
}

APIRET shared_sem_open(HEV h) {
    SharedEvent *s = take_slot(h);
    if (!s) return ERROR_INVALID_HANDLE;
    s->opens++;
    spin_give(&s->lock);
    return NO_ERROR;
}

APIRET shared_sem_close(HEV h) {
    SharedEvent *s = take_slot(h);
    if (!s) return ERROR_INVALID_HANDLE;
    if (--s->opens == 0) s->in_use = 0;
    spin_give(&s->lock);
    return NO_ERROR;
}

APIRET shared_sem_post(HEV h) {
    SharedEvent *s = take_slot(h);
    if (!s) return ERROR_INVALID_HANDLE;
    APIRET rc = s->post_count ? ERROR_ALREADY_POSTED : NO_ERROR;
    s->post_count++;
    __atomic_add_fetch(&s->wake, 1u, __ATOMIC_SEQ_CST);
    spin_give(&s->lock);
    syscall(SYS_futex, &s->wake, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
    return rc;
}

APIRET shared_sem_reset(HEV h, uint32_t *post_count) {
    SharedEvent *s = take_slot(h);
    if (!s) return ERROR_INVALID_HANDLE;
    uint32_t n = s->post_count;
    s->post_count = 0;
    spin_give(&s->lock);
    if (post_count) *post_count = n;
    return n ? NO_ERROR : ERROR_ALREADY_RESET;
}

APIRET shared_sem_wait(HEV h, uint32_t timeout_ms) {
    struct timespec deadline;
    if (timeout_ms != SEM_INDEFINITE_WAIT) deadline = deadline_after(timeout_ms);
    uint32_t mark = interrupt_mark();
    for (;;) {
        SharedEvent *s = take_slot(h);
        if (!s) return ERROR_INVALID_HANDLE;
        uint32_t posts = s->post_count, seen = s->wake;
        spin_give(&s->lock);
        if (posts) return NO_ERROR;
        if (timeout_ms == 0) return ERROR_TIMEOUT;
        long rc = syscall(SYS_futex, &s->wake, FUTEX_WAIT_BITSET, seen,
                          timeout_ms == SEM_INDEFINITE_WAIT ? nullptr : &deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
        if (rc != 0 && errno == ETIMEDOUT) return ERROR_TIMEOUT;
        if (rc != 0 && errno == EINTR && interrupted_since(mark)) return ERROR_INTERRUPT;
    }
}

}  // namespace zh
