// The library's exception handlers: _Exception (the main handler, outermost
// on threads started by _beginthread and around every program signal
// handler), _EXE_Exception (outermost on the program's main thread) and
// _Lib_excpt (the floating-point fix-up of library math routines).  The
// handlers run inside the host's dispatch and carry no critical-section
// guard of their own.
#include "runtime/exceptions.h"

namespace {

// How _Exception treats a host exception.
struct ExceptionRow {
    uint32_t code;
    bool fixup;       // try _Lib_excpt first
    uint8_t signal;   // 0: none
    uint8_t subcode;
    bool report;      // make the fatal report
};

const ExceptionRow kRows[] = {
    {XCPT_ACCESS_VIOLATION, true, kSigSegv, 0, true},
    {XCPT_ARRAY_BOUNDS_EXCEEDED, true, kSigFpe, 147, true},
    {XCPT_ASYNC_PROCESS_TERMINATE, true, 0, 0, false},
    {XCPT_BAD_STACK, false, 0, 0, true},
    {XCPT_DATATYPE_MISALIGNMENT, true, kSigSegv, 0, true},
    {XCPT_FLOAT_DENORMAL_OPERAND, true, kSigFpe, 130, true},
    {XCPT_FLOAT_DIVIDE_BY_ZERO, true, kSigFpe, 131, true},
    {XCPT_FLOAT_INVALID_OPERATION, true, kSigFpe, 129, true},
    {XCPT_FLOAT_OVERFLOW, true, kSigFpe, 132, true},
    {XCPT_FLOAT_STACK_CHECK, true, kSigFpe, 139, true},
    {XCPT_FLOAT_UNDERFLOW, true, kSigFpe, 133, true},
    {XCPT_ILLEGAL_INSTRUCTION, true, kSigIll, 0, true},
    {XCPT_INTEGER_DIVIDE_BY_ZERO, true, kSigFpe, 145, true},
    {XCPT_INVALID_DISPOSITION, false, 0, 0, true},
    {XCPT_INVALID_LOCK_SEQUENCE, true, kSigIll, 0, true},
    {XCPT_INVALID_UNWIND_TARGET, false, 0, 0, true},
    {XCPT_IN_PAGE_ERROR, false, 0, 0, true},
    {XCPT_NONCONTINUABLE_EXCEPTION, false, 0, 0, true},
    {XCPT_PRIVILEGED_INSTRUCTION, true, kSigIll, 0, true},
    {XCPT_UNABLE_TO_GROW_STACK, false, 0, 0, true},
};

constexpr uint32_t kStatusC1 = 1u << 9;
constexpr uint32_t kStatusFlags = 0xFFu;
constexpr uint32_t kOverflowFlag = 1u << 11;

const ExceptionRow *find_row(uint32_t code) {
    for (const ExceptionRow &row : kRows)
        if (row.code == code) return &row;
    return nullptr;
}

// The program's handlers, newest first; XCPT_CONTINUE_EXECUTION when one
// of them continues.
uint32_t run_registered(HostExceptionReport *r, HostRegistration *g, HostContext *x) {
    for (HandlerNode *n = __atomic_load_n(&_crt_handler_list, __ATOMIC_ACQUIRE); n && _crt_node_intact(n); n = n->next)
        if (n->handler(r, g, x, nullptr) == XCPT_CONTINUE_EXECUTION) return XCPT_CONTINUE_EXECUTION;
    return XCPT_CONTINUE_SEARCH;
}

int signal_of_kind(uint32_t kind) {
    return kind == XCPT_SIGNAL_INTR ? kSigInt : kind == XCPT_SIGNAL_BREAK ? kSigBreak : kSigTerm;
}

// The exceptions that a handled SIGFPE lets continue: inexact results and
// INTO; the flag that raised them is cleared in the context.
uint32_t continuable_arithmetic(HostExceptionReport *r, HostRegistration *g, HostContext *x, void *d, int subcode) {
    if (_Lib_excpt(r, g, x, d) == XCPT_CONTINUE_EXECUTION) return XCPT_CONTINUE_EXECUTION;
    if (_crt_dispatch_signal(kSigFpe, subcode, true) == 0) {
        if (r->code == XCPT_INTEGER_OVERFLOW) x->eflags &= ~kOverflowFlag;
        else x->fp.status &= ~kStatusFlags;
        return XCPT_CONTINUE_EXECUTION;
    }
    _crt_fatal_report(r, x, nullptr);
    return XCPT_CONTINUE_SEARCH;
}

uint32_t host_signal(HostExceptionReport *r, HostRegistration *g, HostContext *x, void *d) {
    if (_Lib_excpt(r, g, x, d) == XCPT_CONTINUE_EXECUTION) return XCPT_CONTINUE_EXECUTION;
    uint32_t kind = r->param_count ? r->params[0] : XCPT_SIGNAL_KILLPROC;
    if (_crt_dispatch_signal(signal_of_kind(kind), 0, true) == 0) return XCPT_CONTINUE_EXECUTION;
    _crt_fatal_report(r, x, nullptr);   // prints nothing for a host signal
    return XCPT_CONTINUE_SEARCH;
}

uint32_t by_table(HostExceptionReport *r, HostRegistration *g, HostContext *x, void *d) {
    const ExceptionRow *row = find_row(r->code);
    if (!row) return XCPT_CONTINUE_SEARCH;
    if (row->fixup && _Lib_excpt(r, g, x, d) == XCPT_CONTINUE_EXECUTION) return XCPT_CONTINUE_EXECUTION;
    if (row->signal) {
        int subcode = row->subcode;
        if (r->code == XCPT_FLOAT_STACK_CHECK && (x->flags & CONTEXT_FLOATING_POINT) && (x->fp.status & kStatusC1))
            subcode = 138;
        if (_crt_dispatch_signal(row->signal, subcode, true) == 1) {
            _crt_fatal_report(r, x, nullptr);
            return XCPT_CONTINUE_SEARCH;
        }
    }
    // A handler for signals 1, 2 and 3 that returns does not save the
    // process: only a non-local jump out of it does.
    if (row->report) _crt_fatal_report(r, x, nullptr);
    return XCPT_CONTINUE_SEARCH;
}

uint32_t math_error_kind(uint32_t code) {
    switch (code) {
    case XCPT_FLOAT_DIVIDE_BY_ZERO: return 3004;
    case XCPT_FLOAT_OVERFLOW: return 3002;
    case XCPT_FLOAT_UNDERFLOW: return 3001;
    default: return 3006;
    }
}

bool fixable_code(uint32_t code) {
    return code == XCPT_ILLEGAL_INSTRUCTION || (code >= XCPT_FLOAT_DENORMAL_OPERAND && code <= XCPT_FLOAT_UNDERFLOW);
}

}  // namespace

extern "C" {

/* _Exception */
uint32_t _Exception(HostExceptionReport *r, HostRegistration *g, HostContext *x, void *d) {
    if (r->flags & (EH_UNWINDING | EH_EXIT_UNWIND)) return XCPT_CONTINUE_SEARCH;
    bool nested = (r->flags & EH_NESTED_CALL) != 0;
    if (nested && _crt_flag(RG_ABNORMAL)) return XCPT_CONTINUE_SEARCH;
    if (!nested && run_registered(r, g, x) == XCPT_CONTINUE_EXECUTION) return XCPT_CONTINUE_EXECUTION;
    switch (r->code) {
    case XCPT_FLOAT_INEXACT_RESULT: return continuable_arithmetic(r, g, x, d, 134);
    case XCPT_INTEGER_OVERFLOW: return continuable_arithmetic(r, g, x, d, 146);
    case XCPT_SIGNAL: return host_signal(r, g, x, d);
    default: return by_table(r, g, x, d);
    }
}

/* _EXE_Exception */
uint32_t _EXE_Exception(HostExceptionReport *r, HostRegistration *g, HostContext *x, void *d) {
    if (!(r->flags & EH_EXIT_UNWIND)) return _Exception(r, g, x, d);
    // The process or thread ends: give the signal focus back.
    if (__atomic_exchange_n(&_crt_signal_focus, 0u, __ATOMIC_SEQ_CST)) {
        uint32_t times;
        DosSetSignalExceptionFocus(0, &times);
    }
    return XCPT_CONTINUE_SEARCH;
}

/* _Lib_excpt */
uint32_t _Lib_excpt(HostExceptionReport *r, HostRegistration *, HostContext *x, void *) {
    if (_crt_flag(RG_ABNORMAL)) return XCPT_CONTINUE_SEARCH;
    const CodeRange *e = _crt_find_code_range(reinterpret_cast<uint32_t>(r->address));
    if (!e || (e->word & (CR_LIBRARY | CR_MATH_FIXUP)) != (CR_LIBRARY | CR_MATH_FIXUP)) return XCPT_CONTINUE_SEARCH;
    if (!fixable_code(r->code) || !(x->flags & CONTEXT_FLOATING_POINT) || !(x->flags & CONTEXT_CONTROL))
        return XCPT_CONTINUE_SEARCH;
    if (_crt_find_code_range(x->fp.ip_offset) != e || !_math_error_path) return XCPT_CONTINUE_SEARCH;
    // A routine with a frame keeps its arguments at frame + 8; one without
    // a frame has its return address at the stack pointer.
    bool framed = !(e->word & CR_NO_FRAME);
    uint32_t frame = framed ? x->ebp : x->esp - 4;
    _math_error_path(e->word & CR_ROUTINE_CODE, math_error_kind(r->code), frame, &x->fp);
    x->fp.status &= ~(kStatusFlags | 0x8000u);   // no exception left pending
    const uint32_t *f = reinterpret_cast<const uint32_t *>(frame);
    if (framed) x->ebp = f[0];
    x->eip = f[1];
    x->esp = frame + 8;
    return XCPT_CONTINUE_EXECUTION;
}

}  // extern "C"
