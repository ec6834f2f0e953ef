// exceptions.h - the library's side of exceptions and signals: the
// exported handlers, the signal dispatcher, the fatal-exception report, the
// code-range table, the math fix-up hook, the internal non-local jump and
// the console-input guard.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include "zephost.h"
#include "runtime/crt.h"

extern "C" {
uint32_t _Exception(HostExceptionReport *report, HostRegistration *registration, HostContext *context,
                    void *dispatcher);
uint32_t _EXE_Exception(HostExceptionReport *report, HostRegistration *registration, HostContext *context,
                        void *dispatcher);
uint32_t _Lib_excpt(HostExceptionReport *report, HostRegistration *registration, HostContext *context,
                    void *dispatcher);
uint32_t _critlib_except(HostExceptionReport *report, HostRegistration *registration, HostContext *context,
                         void *dispatcher);
int _eh_add(HostExceptionHandler handler);
int _eh_del(HostExceptionHandler handler);
void _exception_dllinit(void *matherr_routine);
void _exception_procinit(void *matherr_routine);
void *_mig_eib_store(void *begin, void *end);
// Call routine with (a, b, c) both in EAX, EDX, ECX and on the stack.
int _callback_opt_sys(int a, int b, int c, void *routine);
}

// ---- signals ------------------------------------------------------------------
constexpr int kSignalCount = 10;          // signals 1 .. 10
constexpr uint32_t kSignalTableSize = 64;
enum : int { kSigIll = 1, kSigSegv = 2, kSigFpe = 3, kSigTerm = 4, kSigAbrt = 5, kSigInt = 6, kSigBreak = 10 };

// The signal dispatcher: 1 when the default action applies, 0 when the
// signal was handled or ignored.
int _crt_dispatch_signal(int sig, int subcode, bool from_exception);

// The calling thread's record if it has one (never creates it, so that
// exception handling does not allocate).
CrtLocalData *_crt_peek_local_data();

// ---- the registered-handler list ------------------------------------------------
// _eh_add and _eh_del change it under the console lock; _Exception walks it
// without a lock.  A node whose guard words are damaged ends every walk.
struct HandlerNode {
    uint32_t guard1;
    HostExceptionHandler handler;
    HandlerNode *next;
    uint32_t guard2;
};
static_assert(sizeof(HandlerNode) == 16);
constexpr uint32_t kHandlerGuard = 0x12345678u;
extern HandlerNode *_crt_handler_list;
inline bool _crt_node_intact(const HandlerNode *n) {
    return n->guard1 == kHandlerGuard && n->guard2 == kHandlerGuard;
}

// ---- process-wide exception state ----------------------------------------------
extern LibSem _crt_exception_lock;
extern void *_crt_matherr_hook;       // the program's matherr routine; null: the library's own
extern volatile uint32_t _crt_signal_focus;
void *_crt_library_matherr();         // the library's own _matherr, null while math/ has none

// The fatal-exception report.  call_address (may be null) is the place in
// the program to name when the fault lies in the library.
void _crt_fatal_report(HostExceptionReport *report, HostContext *context, const void *call_address);

// ---- code ranges ------------------------------------------------------------------
// An entry: [start, end), and a word whose low half is a routine code and
// whose high half holds flags.
struct CodeRange {
    const void *start;
    const void *end;
    uint32_t word;
};
static_assert(sizeof(CodeRange) == 12);

enum : uint32_t {
    CR_LIBRARY = 1u << 31,     // a routine of the library
    CR_MATH_FIXUP = 1u << 30,  // a math routine with a floating-point fix-up
    CR_NO_FRAME = 1u << 29,    // a routine without a stack frame
    CR_ROUTINE_CODE = 0xFFFFu
};

// The entry for an address: the library's table first (the marked
// routines, then the library's whole text), then the program's.
const CodeRange *_crt_find_code_range(uint32_t address);
bool _crt_in_library(uint32_t address);

// Marking a math routine that the fix-up repairs.  In a top-level __asm__
// block, after the routine (start and end are labels, code the routine code):
//     CRT_MATH_ROUTINE_RANGE(my_pow, my_pow_end, 5)
// From C++, for a routine bounded by two symbols:
//     CRT_CODE_RANGE(pow_range, pow_begin, pow_end, CR_LIBRARY | CR_MATH_FIXUP | 5);
#define CRT_MATH_ROUTINE_RANGE(start, end, code)                                                   \
    "\n\t.pushsection crt_code_ranges, \"aw\"\n\t.p2align 2\n\t.long " #start ", " #end            \
    ", 0xC0000000 + (" #code ")\n\t.popsection\n"
#define CRT_CODE_RANGE(name, start, end, word)                                                     \
    __attribute__((section("crt_code_ranges"), used, aligned(4))) const CodeRange name = {       \
        reinterpret_cast<const void *>(start), reinterpret_cast<const void *>(end), (word)}

// The math error path (math/): computes the failing routine's result into
// the top of fp, calls the matherr routine and sets errno.  kind is 3001
// underflow, 3002 overflow, 3004 divide by zero or 3006 any other fault;
// frame is the routine's frame pointer (its arguments at frame + 8).  Until
// math/ defines it the reference is null and faults in math routines take
// the signal path.
void _math_error_path(uint32_t routine, uint32_t kind, uint32_t frame, HostFpState *fp) __attribute__((weak));

// ---- the internal non-local jump ------------------------------------------------------
struct CrtJumpBuffer {
    uint32_t ebp;
    uint32_t eip;          // the return address of the setjmp call
    uint32_t esp;          // the stack pointer after that return
    uint32_t ebx;
    uint32_t edi;
    uint32_t esi;
    HostRegistration *chain;
    uint32_t control;      // x87 control word
};
static_assert(sizeof(CrtJumpBuffer) == 32);

extern "C" int _crt_setjmp(CrtJumpBuffer *buffer) __attribute__((returns_twice));
// Unwinds the handlers registered since the setjmp, resets the x87 unit
// with the saved control word and resumes there with value (1 for 0).
extern "C" void _crt_longjmp(CrtJumpBuffer *buffer, int value) __attribute__((noreturn));

// ---- the console-input guard ------------------------------------------------------------
// Around a blocking host read inside a guarded library function: when an
// asynchronous signal arrives, the enclosing guard defers it and the read
// is abandoned; the call then reports ERROR_INTERRUPT (95) and the signal
// is delivered when the library function returns.
struct CrtInputGuard {
    HostRegistration reg;
    CrtJumpBuffer jump;
};

void _crt_input_guard_push(CrtInputGuard *g);
void _crt_input_guard_pop(CrtInputGuard *g);

template <typename Call>
uint32_t _crt_interruptible(Call call) {
    CrtInputGuard g;
    _crt_input_guard_push(&g);
    volatile uint32_t rc = ERROR_INTERRUPT;
    if (_crt_setjmp(&g.jump) == 0) rc = call();
    _crt_input_guard_pop(&g);
    return rc;
}
