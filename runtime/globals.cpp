// The per-process record and the exported per-process data.
#include "runtime/crt.h"

// The record layouts that dumps and the compiler's own code rely on.
static_assert(sizeof(ExitTable) == 8 + 4 + 4 + kExitSlots * 4);
// These offsets are fixed: a member inserted ahead of a checked one stops the build.
static_assert(offsetof(ExitTable, routines) == 16);
static_assert(offsetof(RuntimeGlobals, stamp) == 8);
static_assert(offsetof(RuntimeGlobals, env_count) == 36);
static_assert(offsetof(RuntimeGlobals, env_vector) == 44);
static_assert(offsetof(RuntimeGlobals, exit_table) == 52);
static_assert(offsetof(RuntimeGlobals, process_info) == 68);
static_assert(offsetof(RuntimeGlobals, thread_slots) == 72);
static_assert(offsetof(RuntimeGlobals, overflow_list) == 76);
static_assert(offsetof(RuntimeGlobals, umask) == 96);
static_assert(offsetof(RuntimeGlobals, env_lock) == 108);
static_assert(offsetof(RuntimeGlobals, mode_mask_lock) == 148);
// Written as word index times 4, so report_flags is the eighth 32-bit word of the thread's record.
static_assert(offsetof(CrtLocalData, report_flags) == 7 * 4);
static_assert(offsetof(CrtLocalData, deferred_signals) == 14 * 4);
static_assert(offsetof(CrtLocalData, user_slot) == 16 * 4);
static_assert(offsetof(CrtLocalData, wide_fmt_size) == 20 * 4);
static_assert(offsetof(CrtLocalData, conv_buf) == 22 * 4);

ExitTable _crt_exit_table = {LIBSEM_STATIC, kExitSlots, 0, {}};
// The overflow list in _crt_globals starts at this node and not at null.
ThreadNode _crt_thread_sentinel = {0xFFFFFFFFu, nullptr, nullptr};
uint8_t _crt_dbcs_buffer[16];
uint32_t _crt_startup_complete;

// The initializers are positional and must follow the member order. The eight characters have no
// terminator, which puts stamp at offset 8. The seven semaphores take 8 bytes each from offset
// 100, so the second is env_lock at 108 and the last mode_mask_lock at 148.
RuntimeGlobals _crt_globals = {
    {'Q', 'R', 'T', '3', 'G', 'L', 'O', 'B'},
    0x01000000u,
    18000,
    0, 0, 0, 0,
    0,
    0, 0, nullptr, 0,
    &_crt_exit_table,
    _crt_dbcs_buffer,
    nullptr,  // stream list: the standard error stream once streams exist
    nullptr,
    nullptr,
    nullptr,
    &_crt_thread_sentinel,
    0, 0, 0, 0,
    0,
    LIBSEM_STATIC, LIBSEM_STATIC, LIBSEM_STATIC, LIBSEM_STATIC,
    LIBSEM_STATIC, LIBSEM_STATIC, LIBSEM_STATIC,
};

extern "C" {
/* _PGLOBAL_PTR */
void *_PGLOBAL_PTR = &_crt_globals;
/* _osmajor, _osminor, _osmode */
unsigned char _osmajor;
unsigned char _osminor;
// Holds 1 before any start-up code runs, while the two bytes above begin at zero.
unsigned long _osmode = 1;
}
