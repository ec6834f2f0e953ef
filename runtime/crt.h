// crt.h - the runtime core's records and internal interfaces: per-thread
// data, library locks, the per-process record, start-up and messages.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include "zephost.h"

struct UserHeap;
struct tm;

// ---- library lock -------------------------------------------------------
struct LibSem {
    volatile int16_t count;   // holders and waiters minus one; -1 free, -2 not created
    volatile uint16_t claim;  // taken by the waiter that wins a hand-over
    HEV event;                // host event semaphore the waiters block on
};
static_assert(sizeof(LibSem) == 8);

#define LIBSEM_STATIC {-2, 0, 0}

uint32_t _CreateSem(LibSem *lock, bool shared);
uint32_t _OpenSem(LibSem *lock);
uint32_t _CloseSem(LibSem *lock);
extern "C" uint32_t _RequestSem(LibSem *lock, uint32_t timeout);
extern "C" uint32_t _ReleaseSem(LibSem *lock);

// The same request and release inline, for the library's hot paths: the
// uncontended case is one locked 16-bit step; only contention calls out.
__attribute__((visibility("hidden"))) uint32_t _crt_sem_wait(LibSem *lock, uint32_t timeout);
__attribute__((visibility("hidden"))) uint32_t _crt_sem_hand_over(LibSem *lock);

// A free lock (count -1) is taken by one locked compare-and-exchange to 0;
// a held one is waited for in runtime/locks.cpp: spins and sleeps that
// retry that exchange, and only then the counted request that waits on the
// event.
inline uint32_t _crt_lock(LibSem *lock, uint32_t timeout) {
    int16_t free_count = -1;
    if (__builtin_expect(__atomic_compare_exchange_n(&lock->count, &free_count, int16_t(0), false, __ATOMIC_ACQUIRE,
                                                     __ATOMIC_RELAXED), 1))
        return 0;
    return _crt_sem_wait(lock, timeout);
}

inline uint32_t _crt_unlock(LibSem *lock) {
    if (__builtin_expect(__atomic_sub_fetch(&lock->count, 1, __ATOMIC_RELEASE) < 0, 1)) return 0;
    return _crt_sem_hand_over(lock);
}

// ---- per-thread record --------------------------------------------------
struct CrtLocalData {
    uint32_t stamp;
    int32_t err;                 // errno
    uint32_t host_err;           // __doserrno
    char *strtok_pos;
    char *date_text;             // asctime / ctime, 26 bytes
    struct tm *tm_buf;           // gmtime / localtime
    char *tmpnam_buf;            // 260 bytes
    uint32_t report_flags;       // bit 0: fatal report printed
    char *errtext_buf;           // strerror, 236 bytes
    char *errmsg_buf;            // perror / _strerror, 236 bytes
    char *fcvt_buf;              // _ecvt / _fcvt / _gcvt, 343 bytes
    void *reserved1;
    void *reserved2;
    int32_t reserved_word;       // 1
    uint32_t deferred_signals;   // bit 1 break, 2 interrupt, 3 kill, 4 async term
    void *deferred_return;
    void *user_slot;             // _threadstore
    void *cpp_slot;              // __cppstore
    uint32_t *signal_table;      // 64 bytes, handlers for signals 1..10
    char *wide_fmt_buf;
    int32_t wide_fmt_size;       // 32768
    UserHeap *default_heap;
    void *conv_buf;              // kConvBufSize bytes from the host
};
static_assert(sizeof(CrtLocalData) == 23 * 4);
static_assert(offsetof(CrtLocalData, default_heap) == 21 * 4);

constexpr uint32_t kThreadSlots = 128;
// The conversion buffer: stream input reads at most kConvReadMax bytes into
// it per refill; the text-mode writer uses all of it, so that large text
// writes reach the host in large pieces.
constexpr uint32_t kConvBufSize = 65536;
constexpr uint32_t kConvReadMax = 8192;
constexpr uint32_t kErrTextSize = 236;

struct ThreadNode {              // overflow list for identifiers >= 128
    uint32_t tid;
    CrtLocalData *data;
    ThreadNode *next;
};
static_assert(sizeof(ThreadNode) == 12);

extern "C" CrtLocalData *_CrtGetLocalData(void);
void _CrtDestroyLocalData(CrtLocalData *d);
extern "C" void **__conv_buf(void);

// Set errno (and for 60 the host code) on the calling thread.
void _crt_set_errno(int err);
void _crt_set_host_error(uint32_t rc);  // errno 60 + host code

// ---- exit table -----------------------------------------------------------
constexpr uint32_t kExitSlots = 32;
struct ExitTable {
    LibSem lock;
    uint32_t capacity;
    uint32_t count;
    void (*routines[kExitSlots])(void);
};

// ---- per-process record ---------------------------------------------------
struct _FCB;   // a stream's control block (io/io.h)
using FCB = _FCB;

struct RuntimeGlobals {
    char eyecatcher[8];          // "QRT3GLOB"
    uint32_t stamp;              // 0x01000000
    int32_t fallback_tz;         // 18000
    uint32_t start_time;
    uint32_t start_ms;
    uint32_t tmpname_counter;
    uint32_t reserved1;
    volatile uint32_t flags;
    int32_t env_count;
    int32_t env_size;
    char **env_vector;
    uint32_t reserved2;
    ExitTable *exit_table;
    uint8_t *dbcs_table;
    FCB *stream_list;
    void *memfile_list;
    HostProcessInfo *process_info;
    CrtLocalData **thread_slots;
    ThreadNode *overflow_list;
    uint32_t console_pushback;
    uint32_t console_extended;
    uint32_t console_pushback_count;
    uint32_t console_extended_count;
    uint32_t umask;
    LibSem tmpname_lock;
    LibSem env_lock;
    LibSem stream_list_lock;
    LibSem memfile_dir_lock;
    LibSem thread_list_lock;
    LibSem console_lock;
    LibSem mode_mask_lock;
};
static_assert(offsetof(RuntimeGlobals, flags) == 32);
static_assert(offsetof(RuntimeGlobals, tmpname_lock) == 100);
static_assert(sizeof(RuntimeGlobals) == 100 + 7 * 8);

enum : uint32_t {
    RG_TEMPMEM = 1u << 0,
    RG_ABNORMAL = 1u << 1,
    RG_EXITING = 1u << 2,
    RG_TERMINATING = 1u << 30,
    RG_INITIALISED = 1u << 31
};

extern RuntimeGlobals _crt_globals;

// _CrtGetLocalData inline for the hot paths: the thread's slot read through
// the host's per-thread pointer; anything unusual takes the full call.
inline CrtLocalData *_crt_local_data() {
    HostThreadInfo *t = ZhCurrentThreadInfo;
    if (__builtin_expect(t != nullptr, 1)) {
        uint32_t tid = t->sys->tid;
        if (__builtin_expect(tid < kThreadSlots, 1)) {
            CrtLocalData *d = _crt_globals.thread_slots[tid];
            if (__builtin_expect(d != nullptr, 1)) return d;
        }
    }
    return _CrtGetLocalData();
}

extern ExitTable _crt_exit_table;
extern ThreadNode _crt_thread_sentinel;
extern uint8_t _crt_dbcs_buffer[16];
extern uint32_t _crt_startup_complete;

inline void _crt_set_flag(uint32_t bit) { __atomic_fetch_or(&_crt_globals.flags, bit, __ATOMIC_SEQ_CST); }
inline bool _crt_flag(uint32_t bit) { return (__atomic_load_n(&_crt_globals.flags, __ATOMIC_ACQUIRE) & bit) != 0; }

// ---- start-up hooks of the subsystems -------------------------------------
// Each returns 0 on success; see _CRT_init for the order.
int _heap_startup(void);       // heap/: creates _reg_heap
void _heap_shutdown(void);
extern "C" int _setupenv(RuntimeGlobals *g);  // os/: the environment vector (exported)
void _freeenv(RuntimeGlobals *g);

// ---- messages -------------------------------------------------------------
extern "C" uint32_t _PrintErrMsg(int number, const char *const *inserts, int count);
extern "C" char *_GetErrMsg(int *number, const char *prefix);
extern "C" void _internal_err(const char *function, int line) __attribute__((noreturn));
extern uint32_t _crt_msg_handle;

// ---- termination ----------------------------------------------------------
extern "C" void _terminate(int code) __attribute__((noreturn));
