// Process-wide exception state and its set-up: _exception_dllinit,
// _exception_procinit, _mig_eib_store, and the code-range table that tells
// the library's routines from the program's.
#include "runtime/exceptions.h"
#include "runtime/guard.h"

LibSem _crt_exception_lock = LIBSEM_STATIC;
void *_crt_matherr_hook;
volatile uint32_t _crt_signal_focus;

// The library's own matherr routine, once math/ provides it.
extern "C" char _crt_own_matherr[] __asm__("_matherr") __attribute__((weak));

// Bounds of the library's text (the linker's), and of the entries that
// mark routines inside it (the crt_code_ranges section; absent while no
// routine is marked).
extern "C" char __ehdr_start[] __attribute__((visibility("hidden")));
extern "C" char __etext[] __attribute__((visibility("hidden")));
extern "C" const CodeRange __start_crt_code_ranges[] __attribute__((weak));
extern "C" const CodeRange __stop_crt_code_ranges[] __attribute__((weak));

namespace {

const CodeRange kLibraryText = {__ehdr_start, __etext, CR_LIBRARY};

const CodeRange *g_program_begin;
const CodeRange *g_program_end;

bool contains(const CodeRange &e, uint32_t address) {
    return reinterpret_cast<uint32_t>(e.start) <= address && address < reinterpret_cast<uint32_t>(e.end);
}

const CodeRange *search(const CodeRange *begin, const CodeRange *end, uint32_t address) {
    for (const CodeRange *e = begin; begin && e < end; ++e)
        if (contains(*e, address)) return e;
    return nullptr;
}

}  // namespace

void *_crt_library_matherr() { return _crt_own_matherr; }

const CodeRange *_crt_find_code_range(uint32_t address) {
    if (const CodeRange *e = search(__start_crt_code_ranges, __stop_crt_code_ranges, address)) return e;
    if (contains(kLibraryText, address)) return &kLibraryText;
    return search(__atomic_load_n(&g_program_begin, __ATOMIC_ACQUIRE), g_program_end, address);
}

bool _crt_in_library(uint32_t address) {
    const CodeRange *e = _crt_find_code_range(address);
    return e && (e->word & CR_LIBRARY);
}

extern "C" {

/* _exception_dllinit */
void _exception_dllinit(void *matherr_routine) {
    CrtGuard guard;
    if (matherr_routine && matherr_routine != _crt_library_matherr()) _crt_matherr_hook = matherr_routine;
    if (_crt_exception_lock.count == -2) _CreateSem(&_crt_exception_lock, false);
}

/* _exception_procinit */
void _exception_procinit(void *matherr_routine) {
    CrtGuard guard;
    uint32_t times;
    if (!_crt_signal_focus && DosSetSignalExceptionFocus(1, &times) == 0) _crt_signal_focus = 1;
    _exception_dllinit(matherr_routine);
}

/* _mig_eib_store */
void *_mig_eib_store(void *begin, void *end) {
    CrtGuard guard;
    g_program_end = static_cast<const CodeRange *>(end);
    __atomic_store_n(&g_program_begin, static_cast<const CodeRange *>(begin), __ATOMIC_RELEASE);
    return begin;
}

}  // extern "C"
