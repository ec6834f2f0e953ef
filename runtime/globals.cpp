// The per-process record and the exported per-process data.
#include "runtime/crt.h"

ExitTable _crt_exit_table = {LIBSEM_STATIC, kExitSlots, 0, {}};
ThreadNode _crt_thread_sentinel = {0xFFFFFFFFu, nullptr, nullptr};
uint8_t _crt_dbcs_buffer[16];
uint32_t _crt_startup_complete;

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
unsigned long _osmode = 1;
}
