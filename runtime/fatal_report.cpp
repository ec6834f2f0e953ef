// The fatal-exception report: the message for the exception, the place in
// the program that called a failing library routine, the registers and the
// x87 state, each line a runtime message with hexadecimal inserts.
#include "runtime/exceptions.h"
#include "runtime/guard.h"

namespace {

struct CodeMessage {
    uint32_t code;
    int message;
};

// Searched from the top, so the first match wins. A code without an entry gets kUnlistedMessage,
// the one message that also receives the code itself as an insert.
const CodeMessage kMessages[] = {
    {XCPT_INTEGER_DIVIDE_BY_ZERO, 102},  {XCPT_ILLEGAL_INSTRUCTION, 103},
    {XCPT_ACCESS_VIOLATION, 104},        {XCPT_PRIVILEGED_INSTRUCTION, 131},
    {XCPT_UNABLE_TO_GROW_STACK, 106},    {XCPT_INTEGER_OVERFLOW, 110},
    {XCPT_ARRAY_BOUNDS_EXCEEDED, 111},   {XCPT_DATATYPE_MISALIGNMENT, 132},
    {XCPT_FLOAT_DENORMAL_OPERAND, 133},  {XCPT_FLOAT_DIVIDE_BY_ZERO, 134},
    {XCPT_FLOAT_INEXACT_RESULT, 135},    {XCPT_FLOAT_INVALID_OPERATION, 136},
    {XCPT_FLOAT_OVERFLOW, 137},          {XCPT_FLOAT_STACK_CHECK, 138},
    {XCPT_FLOAT_UNDERFLOW, 139},         {XCPT_IN_PAGE_ERROR, 140},
    {XCPT_NONCONTINUABLE_EXCEPTION, 141}, {XCPT_INVALID_DISPOSITION, 142},
    {XCPT_INVALID_LOCK_SEQUENCE, 143},   {XCPT_BAD_STACK, 144},
    {XCPT_INVALID_UNWIND_TARGET, 145},
};
constexpr int kUnlistedMessage = 112;
// Bit in the thread's report_flags that marks its report as made, so later exceptions on that
// thread print nothing more.
constexpr uint32_t kReportedFlag = 1;
constexpr uint32_t kWaitMs = 30000;

int message_for(uint32_t code) {
    for (const CodeMessage &m : kMessages)
        if (m.code == code) return m.message;
    return kUnlistedMessage;
}

// A hexadecimal insert: upper case, zero-padded, masked to its width.
struct Hex {
    char text[9];
    // Fills from the right, four bits a step, and drops the higher bits: 0x1234ABCD with 4 digits
    // gives "ABCD". digits may be 8 at most, since text holds eight characters and the terminator.
    Hex(uint32_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = "0123456789ABCDEF"[value & 15];
        text[digits] = 0;
    }
};

// A value of a register group the context may lack.
struct Field {
    char text[9];
    Field(bool present, uint32_t value, int digits) {
        Hex h(value, digits);
        for (int i = 0; i < digits; ++i) text[i] = present ? h.text[i] : '?';
        text[digits] = 0;
    }
};

void print(int message, const char *const *inserts, int count) { _PrintErrMsg(message, inserts, count); }

// The inserts point into the callers' temporary Field objects, which live until the whole print4
// call ends. The pointers must not be kept beyond it.
void print4(int message, const Field &a, const Field &b, const Field &c, const Field &d) {
    const char *inserts[4] = {a.text, b.text, c.text, d.text};
    print(message, inserts, 4);
}

// The segment limit of a selector, read with LSL.
bool segment_limit(uint32_t selector, uint32_t *limit) {
    uint32_t value = 0;
    uint8_t ok;
    // LSL sets the zero flag only for a selector whose limit can be read, and otherwise leaves its
    // destination alone. Tying value to the output register therefore keeps the initial 0 on
    // failure.
    __asm__("lsll %2, %0\n\tsetz %1" : "=r"(value), "=q"(ok) : "r"(selector), "0"(value) : "cc");
    *limit = value;
    return ok != 0;
}

Field selector(bool present, uint32_t value) { return Field(present, value, 4); }
Field limit_of(bool present, uint32_t value) {
    uint32_t limit = 0;
    // LSL is skipped when the register group is absent. An absent group and an unreadable selector
    // both print as question marks.
    bool known = present && segment_limit(value, &limit);
    return Field(known, limit, 8);
}

// The place in the program that called the library: the return address
// of the innermost guarded library function whose caller lies outside the
// library.
const void *program_caller(HostThreadInfo *tib) {
    for (HostRegistration *g = static_cast<HostRegistration *>(tib->exception_chain); g; g = g->prev) {
        // This test must precede the cast: only a guard's record has a caller field behind the
        // registration, which is its first member.
        if (g->handler != _critlib_except) continue;
        void *caller = reinterpret_cast<CrtGuardRecord *>(g)->caller;
        // When one guarded library function calls another, the inner guard's caller is itself
        // library code, as with _exception_dllinit called from _exception_procinit. The walk then
        // goes on to the outer guard.
        if (!_crt_in_library(reinterpret_cast<uint32_t>(caller))) return caller;
    }
    return nullptr;
}

void print_call_site(const HostExceptionReport *r, const HostContext *x, const void *call_address) {
    const void *site = nullptr;
    // The walk uses the current thread's chain, so the report has to run on the thread that
    // faulted. If the fault lies outside the library or no guard qualifies, call_address is used,
    // and if that is null the line is left out.
    if ((x->flags & CONTEXT_CONTROL) && _crt_in_library(reinterpret_cast<uint32_t>(r->address)))
        site = program_caller(_crt_tib());
    if (!site) site = call_address;
    if (!site) return;
    Hex h(reinterpret_cast<uint32_t>(site), 8);
    const char *inserts[1] = {h.text};
    print(129, inserts, 1);
}

void print_registers(const HostContext *x) {
    bool in = (x->flags & CONTEXT_INTEGER) != 0;
    bool ctl = (x->flags & CONTEXT_CONTROL) != 0;
    bool seg = (x->flags & CONTEXT_SEGMENTS) != 0;
    print(116, nullptr, 0);
    // The groups don't follow the printed rows: ebp, esp, cs and ss depend on the control group,
    // the other registers on the integer or segment group.
    print4(117, Field(in, x->eax, 8), Field(in, x->ebx, 8), Field(in, x->ecx, 8), Field(in, x->edx, 8));
    print4(118, Field(ctl, x->ebp, 8), Field(in, x->edi, 8), Field(in, x->esi, 8), Field(ctl, x->esp, 8));
    print4(119, selector(ctl, x->cs), limit_of(ctl, x->cs), selector(seg, x->ds), limit_of(seg, x->ds));
    print4(120, selector(seg, x->es), limit_of(seg, x->es), selector(seg, x->fs), limit_of(seg, x->fs));
    print4(121, selector(seg, x->gs), limit_of(seg, x->gs), selector(ctl, x->ss), limit_of(ctl, x->ss));
}

void print_fp_register(int physical, const HostFpRegister &reg) {
    Hex index(uint32_t(physical), 1);
    // Bit 15 of the exponent word is the sign, and the exponent is printed still biased. The
    // mantissa words are stored lowest first, so 1.0 prints as + 3FFF 80000000 00000000.
    Hex exponent(reg.exponent & 0x7FFFu, 4);
    Hex high((uint32_t(reg.mantissa[3]) << 16) | reg.mantissa[2], 8);
    Hex low((uint32_t(reg.mantissa[1]) << 16) | reg.mantissa[0], 8);
    const char *inserts[5] = {index.text, (reg.exponent & 0x8000u) ? "-" : "+", exponent.text, high.text, low.text};
    print(128, inserts, 5);
}

void print_fp(const HostContext *x) {
    if (!(x->flags & CONTEXT_FLOATING_POINT)) return;
    const HostFpState &fp = x->fp;
    print(124, nullptr, 0);
    // Four digits keep only the low half of ip_selector; its high half is a separate insert in the
    // next message.
    print4(125, Field(true, fp.control, 4), Field(true, fp.tag, 4), Field(true, fp.ip_offset, 8),
           Field(true, fp.ip_selector, 4));
    print4(126, Field(true, fp.status, 4), Field(true, fp.ip_selector >> 16, 4), Field(true, fp.operand_offset, 8),
           Field(true, fp.operand_selector, 4));
    print(127, nullptr, 0);
    // The tag word has two bits for each register and 3 means empty, so FFFF means that no
    // register holds a value.
    if ((fp.tag & 0xFFFF) == 0xFFFF) {
        print(130, nullptr, 0);
        return;
    }
    // Physical register i is ST((i - top) & 7).
    uint32_t top = (fp.status >> 11) & 7;
    // Tags are indexed by physical register but st by stack position. With top 6, register 7 is
    // ST(1) and register 0 is ST(2), because the unsigned subtraction wraps before the mask.
    for (uint32_t i = 0; i < 8; ++i)
        if (((fp.tag >> (2 * i)) & 3) != 3) print_fp_register(int(i), fp.st[(i - top) & 7]);
}

}  // namespace

void _crt_fatal_report(HostExceptionReport *r, HostContext *x, const void *call_address) {
    CrtLocalData *d = _crt_peek_local_data();
    // The flag on the record stops a second report of the same exception, the thread's flag one of
    // a later exception. A thread without a record has only the first check.
    if ((r->flags & EH_NONCONTINUABLE) || (d && (d->report_flags & kReportedFlag))) return;
    _crt_set_flag(RG_ABNORMAL);   // the detach will not flush streams
    if (r->code == XCPT_SIGNAL) return;
    int message = message_for(r->code);
    // Reports of several threads follow each other; after the wait the
    // report is printed regardless.
    bool locked = _RequestSem(&_crt_exception_lock, kWaitMs) == 0;
    Hex address(reinterpret_cast<uint32_t>(r->address), 8);
    Hex thread(_crt_tib()->sys->tid, 4);
    Hex code(r->code, 8);
    const char *inserts[3] = {address.text, thread.text, code.text};
    // Only the message for unlisted codes takes the code as a third insert.
    print(message, inserts, message == kUnlistedMessage ? 3 : 2);
    // Both marks are set before the longer dump, so another exception that reaches this function
    // on this thread meanwhile returns at the top, provided the thread has a record.
    r->flags |= EH_NONCONTINUABLE;
    if (d) d->report_flags |= kReportedFlag;
    print_call_site(r, x, call_address);
    print_registers(x);
    print_fp(x);
    if (r->flags & EH_NESTED_CALL) print(114, nullptr, 0);
    print(115, nullptr, 0);
    // After a timed-out or failed wait the semaphore is not this thread's, so it must not be
    // released.
    if (locked) _ReleaseSem(&_crt_exception_lock);
}
