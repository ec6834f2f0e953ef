// Exceptions from processor faults: SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGTRAP become a report record (the kind of fault decoded from the trap
// number, the faulting instruction or the saved x87 status word) and a
// context record taken from the signal frame, and the thread's chain is
// walked.  They are taken on the thread's alternate signal stack, so that a
// stack overflow still reports.  A handler that continues execution may
// have changed the context: it is written back to the signal frame, which
// the kernel restores on return (for 32-bit frames the FSAVE image of the
// frame is the one restored, so registers, stack top and tags all take
// effect).  A handler may also leave by a non-local jump; the fault
// signals stay unblocked meanwhile (SA_NODEFER), so nothing is left held.
#include "exceptions_internal.h"

#include <string.h>

static_assert(offsetof(struct _libc_fpstate, status) == sizeof(HostFpState),
              "the signal frame's x87 image is the FSAVE layout of HostFpState");

namespace zh {

void load_context(const ucontext_t *uc, HostContext *c) {
    const greg_t *g = uc->uc_mcontext.gregs;
    c->flags = CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS;
    c->eax = uint32_t(g[REG_EAX]);
    c->ebx = uint32_t(g[REG_EBX]);
    c->ecx = uint32_t(g[REG_ECX]);
    c->edx = uint32_t(g[REG_EDX]);
    c->esi = uint32_t(g[REG_ESI]);
    c->edi = uint32_t(g[REG_EDI]);
    c->ebp = uint32_t(g[REG_EBP]);
    c->esp = uint32_t(g[REG_ESP]);
    c->eip = uint32_t(g[REG_EIP]);
    c->eflags = uint32_t(g[REG_EFL]);
    c->cs = uint32_t(g[REG_CS]) & 0xFFFF;
    c->ss = uint32_t(g[REG_SS]) & 0xFFFF;
    c->ds = uint32_t(g[REG_DS]) & 0xFFFF;
    c->es = uint32_t(g[REG_ES]) & 0xFFFF;
    c->fs = uint32_t(g[REG_FS]) & 0xFFFF;
    c->gs = uint32_t(g[REG_GS]) & 0xFFFF;
    if (uc->uc_mcontext.fpregs) {
        memcpy(&c->fp, uc->uc_mcontext.fpregs, sizeof c->fp);
        c->flags |= CONTEXT_FLOATING_POINT;
    }
}

void store_context(const HostContext *c, ucontext_t *uc) {
    greg_t *g = uc->uc_mcontext.gregs;
    if (c->flags & CONTEXT_INTEGER) {
        g[REG_EAX] = greg_t(c->eax);
        g[REG_EBX] = greg_t(c->ebx);
        g[REG_ECX] = greg_t(c->ecx);
        g[REG_EDX] = greg_t(c->edx);
        g[REG_ESI] = greg_t(c->esi);
        g[REG_EDI] = greg_t(c->edi);
    }
    if (c->flags & CONTEXT_CONTROL) {
        g[REG_EBP] = greg_t(c->ebp);
        g[REG_ESP] = greg_t(c->esp);
        g[REG_EIP] = greg_t(c->eip);
        g[REG_EFL] = greg_t(c->eflags);
        g[REG_CS] = greg_t(c->cs);
        g[REG_SS] = greg_t(c->ss);
    }
    if (c->flags & CONTEXT_SEGMENTS) {
        g[REG_DS] = greg_t(c->ds);
        g[REG_ES] = greg_t(c->es);
        g[REG_FS] = greg_t(c->fs);
        g[REG_GS] = greg_t(c->gs);
    }
    if ((c->flags & CONTEXT_FLOATING_POINT) && uc->uc_mcontext.fpregs)
        memcpy(uc->uc_mcontext.fpregs, &c->fp, sizeof c->fp);
}

// Handlers compute with the control word of the code they interrupted,
// and without its alignment checking (Linux leaves EFLAGS.AC set in a
// signal handler; a handler that leaves by a non-local jump keeps it).
void prepare_handler(const HostContext *c) {
    uint16_t cw = uint16_t(c->fp.control);
    if (c->flags & CONTEXT_FLOATING_POINT) __asm__ volatile("fninit\n\tfldcw %0" : : "m"(cw));
    __asm__ volatile("pushfl\n\tandl $~0x40000, (%%esp)\n\tpopfl" : : : "cc", "memory");
}

}  // namespace zh

namespace {

const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};

// ---- decoding faults ----------------------------------------------------------

const uint8_t *skip_prefixes(const uint8_t *p, bool *lock) {
    for (int i = 0; i < 14; ++i, ++p) {
        switch (*p) {
        case 0xF0: *lock = true; break;
        case 0xF2: case 0xF3: case 0x26: case 0x2E: case 0x36: case 0x3E:
        case 0x64: case 0x65: case 0x66: case 0x67: break;
        default: return p;
        }
    }
    return p;
}

// The instructions that only the operating system may execute.
bool privileged(const uint8_t *p) {
    uint8_t reg = uint8_t((p[2] >> 3) & 7);
    switch (p[0]) {
    case 0xF4: case 0xFA: case 0xFB:                       // hlt, cli, sti
    case 0xE4: case 0xE5: case 0xE6: case 0xE7:            // in, out
    case 0xEC: case 0xED: case 0xEE: case 0xEF:
    case 0x6C: case 0x6D: case 0x6E: case 0x6F:            // ins, outs
        return true;
    case 0x0F:
        switch (p[1]) {
        case 0x06: case 0x08: case 0x09:                   // clts, invd, wbinvd
        case 0x20: case 0x21: case 0x22: case 0x23:        // control and debug registers
        case 0x30: case 0x32:                              // wrmsr, rdmsr
            return true;
        case 0x00: return reg == 2 || reg == 3;            // lldt, ltr
        case 0x01: return (p[2] & 0xC0) != 0xC0 && (reg == 2 || reg == 3 || reg == 6 || reg == 7);
        default: return false;
        }
    default: return false;
    }
}

// The access-violation parameters of a page fault.
void page_fault(HostExceptionReport *r, const ucontext_t *uc, const siginfo_t *si) {
    uint32_t err = uint32_t(uc->uc_mcontext.gregs[REG_ERR]);
    r->param_count = 2;
    r->params[0] = (err & 0x10) ? XCPT_EXECUTE_ACCESS : (err & 0x02) ? XCPT_WRITE_ACCESS : XCPT_READ_ACCESS;
    r->params[1] = uint32_t(reinterpret_cast<uintptr_t>(si->si_addr));
}

// A fault just below the thread's stack, next to the stack pointer.
bool stack_overflow(uint32_t addr, const HostContext *c, const HostThreadInfo *tib) {
    if (!tib || !tib->stack_limit) return false;
    uint32_t limit = uint32_t(reinterpret_cast<uintptr_t>(tib->stack_limit));
    uint32_t lowest = c->esp > 65536 ? c->esp - 65536 : 0;
    return addr >= lowest && addr <= c->esp + 64 && addr < limit + 65536;
}

uint32_t x87_fault(const HostContext *c) {
    if (!(c->flags & CONTEXT_FLOATING_POINT)) return XCPT_FLOAT_INVALID_OPERATION;
    uint32_t sw = c->fp.status, pending = sw & ~c->fp.control & 0x3F;
    if (pending & 0x01) return (sw & 0x40) ? XCPT_FLOAT_STACK_CHECK : XCPT_FLOAT_INVALID_OPERATION;
    if (pending & 0x02) return XCPT_FLOAT_DENORMAL_OPERAND;
    if (pending & 0x04) return XCPT_FLOAT_DIVIDE_BY_ZERO;
    if (pending & 0x08) return XCPT_FLOAT_OVERFLOW;
    if (pending & 0x10) return XCPT_FLOAT_UNDERFLOW;
    if (pending & 0x20) return XCPT_FLOAT_INEXACT_RESULT;
    return XCPT_FLOAT_INVALID_OPERATION;
}

uint32_t fpe_by_code(int code) {
    switch (code) {
    case FPE_INTDIV: return XCPT_INTEGER_DIVIDE_BY_ZERO;
    case FPE_INTOVF: return XCPT_INTEGER_OVERFLOW;
    case FPE_FLTDIV: return XCPT_FLOAT_DIVIDE_BY_ZERO;
    case FPE_FLTOVF: return XCPT_FLOAT_OVERFLOW;
    case FPE_FLTUND: return XCPT_FLOAT_UNDERFLOW;
    case FPE_FLTRES: return XCPT_FLOAT_INEXACT_RESULT;
    case FPE_FLTSUB: return XCPT_ARRAY_BOUNDS_EXCEEDED;
    default: return XCPT_FLOAT_INVALID_OPERATION;
    }
}

enum : uint32_t { kTrapDivide = 0, kTrapDebug = 1, kTrapBreakpoint = 3, kTrapOverflow = 4,
                  kTrapBound = 5, kTrapProtection = 13, kTrapPageFault = 14, kTrapX87 = 16,
                  kTrapAlignment = 17, kTrapSimd = 19 };

void classify_fault(int sig, const siginfo_t *si, const ucontext_t *uc, const HostContext *c,
                    const HostThreadInfo *tib, HostExceptionReport *r) {
    uint32_t trap = uint32_t(uc->uc_mcontext.gregs[REG_TRAPNO]);
    bool from_kernel = si->si_code > 0;
    r->address = reinterpret_cast<void *>(uintptr_t(c->eip));
    switch (sig) {
    case SIGSEGV:
        if (from_kernel && trap == kTrapOverflow) {
            r->code = XCPT_INTEGER_OVERFLOW;   // INTO traps after the instruction
            r->address = reinterpret_cast<void *>(uintptr_t(c->eip - 1));
        } else if (from_kernel && trap == kTrapBound) {
            r->code = XCPT_ARRAY_BOUNDS_EXCEEDED;
        } else if (from_kernel && trap == kTrapProtection) {
            bool lock = false;
            const uint8_t *op = skip_prefixes(reinterpret_cast<const uint8_t *>(uintptr_t(c->eip)), &lock);
            r->code = privileged(op) ? XCPT_PRIVILEGED_INSTRUCTION : XCPT_ACCESS_VIOLATION;
            if (r->code == XCPT_ACCESS_VIOLATION) {
                r->param_count = 2;
                r->params[0] = XCPT_SPACE_ACCESS;
                r->params[1] = 0xFFFFFFFFu;
            }
        } else if (from_kernel && trap == kTrapPageFault) {
            uint32_t addr = uint32_t(reinterpret_cast<uintptr_t>(si->si_addr));
            if (stack_overflow(addr, c, tib)) {
                r->code = XCPT_UNABLE_TO_GROW_STACK;
                r->param_count = 1;
                r->params[0] = addr;
            } else {
                r->code = XCPT_ACCESS_VIOLATION;
                page_fault(r, uc, si);
            }
        } else {
            r->code = XCPT_ACCESS_VIOLATION;
            r->param_count = 2;
            r->params[0] = XCPT_UNKNOWN_ACCESS;
            r->params[1] = uint32_t(reinterpret_cast<uintptr_t>(si->si_addr));
        }
        break;
    case SIGBUS:
        r->code = (si->si_code == BUS_ADRALN || trap == kTrapAlignment) ? XCPT_DATATYPE_MISALIGNMENT
                                                                          : XCPT_IN_PAGE_ERROR;
        r->param_count = 1;
        r->params[0] = uint32_t(reinterpret_cast<uintptr_t>(si->si_addr));
        break;
    case SIGILL: {
        bool lock = false;
        if (from_kernel) skip_prefixes(reinterpret_cast<const uint8_t *>(uintptr_t(c->eip)), &lock);
        r->code = si->si_code == ILL_PRVOPC ? XCPT_PRIVILEGED_INSTRUCTION
                  : lock                    ? XCPT_INVALID_LOCK_SEQUENCE
                                            : XCPT_ILLEGAL_INSTRUCTION;
        break;
    }
    case SIGFPE:
        if (from_kernel && trap == kTrapDivide) r->code = XCPT_INTEGER_DIVIDE_BY_ZERO;
        else if (from_kernel && trap == kTrapX87) r->code = x87_fault(c);
        else r->code = fpe_by_code(si->si_code);
        break;
    default:  // SIGTRAP
        if (trap == kTrapDebug || si->si_code == TRAP_TRACE) {
            r->code = XCPT_SINGLE_STEP;
        } else {
            r->code = XCPT_BREAKPOINT;
            if (trap == kTrapBreakpoint) r->address = reinterpret_cast<void *>(uintptr_t(c->eip - 1));
        }
        break;
    }
}

// ---- the Linux signal handler ------------------------------------------------------

void on_fault(int sig, siginfo_t *si, void *p) {
    auto *uc = static_cast<ucontext_t *>(p);
    int saved_errno = errno;
    HostThreadInfo *tib = ZhCurrentThreadInfo;
    HostExceptionReport r = {};
    HostContext ctx = {};
    zh::load_context(uc, &ctx);
    classify_fault(sig, si, uc, &ctx, tib, &r);
    if (tib) {
        zh::prepare_handler(&ctx);
        if (zh::dispatch(tib, &r, &ctx) == zh::Outcome::kContinue) {
            zh::store_context(&ctx, uc);
            errno = saved_errno;
            return;
        }
        zh::exit_unwind();
    }
    if (si->si_code <= 0 || sig == SIGTRAP) zh::kill_self(sig);
    // A processor fault: the instruction runs again on return and now ends
    // the process as Linux does.
    zh::set_default_action(sig);
}

__attribute__((constructor(102))) void install_fault_handlers() {
    for (int sig : kFaultSignals) zh::install(sig, on_fault, SA_NODEFER);
}

}  // namespace
