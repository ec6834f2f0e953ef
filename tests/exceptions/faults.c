/* Processor faults: the host's exception code for each kind of fault, the
 * signal and subcode the library turns it into, and a handler's changes to
 * the context taking effect when it continues.
 *
 * Every fault routine below has a standard frame, so a handler can make it
 * return to its caller: ESP = EBP + 8, EBP = [EBP], EIP = [EBP + 4], as the
 * library's math fix-up does. */
#include <float.h>
#include <setjmp.h>
#include <signal.h>
#include "harness.h"

#define ROUTINE(name, body)                                                  \
    __asm__(".text\n.globl " #name "\n.type " #name ",@function\n" #name     \
            ":\n\tpushl %ebp\n\tmovl %esp, %ebp\n" body                      \
            "\n\tleave\n\tret\n.size " #name ", .-" #name "\n");           \
    void name(void)

/* operands of the routines (referenced from assembly only) */
#define OPERAND __attribute__((used))
static const double zero OPERAND = 0.0, three OPERAND = 3.0, minus_one OPERAND = -1.0;
static const double big OPERAND = 1e308, tiny OPERAND = 1e-308, denormal OPERAND = 4.9e-324;
static const unsigned short cw_denormal OPERAND = 0x0320, cw_inexact OPERAND = 0x0302, cw_default OPERAND = 0x0322;
static double sink OPERAND;

ROUTINE(int_divide, "\tmovl $1, %eax\n\tcltd\n\txorl %ecx, %ecx\n\tidivl %ecx");
ROUTINE(int_overflow, "\tmovl $0x7fffffff, %eax\n\taddl $1, %eax\n\tinto");
ROUTINE(bounds, "\tsubl $8, %esp\n\tmovl $0, (%esp)\n\tmovl $10, 4(%esp)\n\tmovl $20, %eax\n\tboundl %eax, (%esp)");
ROUTINE(undefined_op, "\tud2");
ROUTINE(locked_op, "\t.byte 0xf0, 0x89, 0xc3");  /* lock movl %eax, %ebx */
ROUTINE(privileged_op, "\thlt");
ROUTINE(null_write, "\txorl %eax, %eax\n\tmovl %eax, (%eax)");
ROUTINE(wild_read, "\tmovl $4, %eax\n\tmovl (%eax), %eax");
ROUTINE(misaligned_read, "\tpushfl\n\torl $0x40000, (%esp)\n\tpopfl\n\tleal 1(%esp), %eax\n\tmovl (%eax), %eax"
                         "\n\tpushfl\n\tandl $~0x40000, (%esp)\n\tpopfl");
ROUTINE(breakpoint, "\tint3");
ROUTINE(fp_zero_divide, "\tfld1\n\tfdivl zero\n\tfwait");
ROUTINE(fp_invalid, "\tfldl minus_one\n\tfsqrt\n\tfwait");
ROUTINE(fp_denormal, "\tfldcw cw_denormal\n\tfldl denormal\n\tfld1\n\tfaddp\n\tfwait\n\tfstp %st(0)\n\tfldcw cw_default");
ROUTINE(fp_overflow, "\tfldl big\n\tfmul %st(0), %st\n\tfstpl sink\n\tfwait");
ROUTINE(fp_underflow, "\tfldl tiny\n\tfmul %st(0), %st\n\tfstpl sink\n\tfwait");
ROUTINE(fp_inexact, "\tfldcw cw_inexact\n\tfld1\n\tfdivl three\n\tfwait\n\tfstp %st(0)\n\tfldcw cw_default");
ROUTINE(fp_stack_overflow, "\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfwait");
ROUTINE(fp_stack_underflow, "\tfadd %st(0), %st\n\tfwait");

struct fault {
    const char *name;
    void (*routine)(void);
    unsigned code;      /* the host's exception code */
    int sig, subcode;   /* what the library makes of it; sig 0: no signal */
    int continues;      /* a handler that returns lets the routine go on */
};

static const struct fault faults[] = {
    {"int_divide", int_divide, XCPT_INTEGER_DIVIDE_BY_ZERO, SIGFPE, FPE_INT_DIV0, 0},
    {"int_overflow", int_overflow, XCPT_INTEGER_OVERFLOW, SIGFPE, FPE_INT_OFLOW, 1},
    {"bounds", bounds, XCPT_ARRAY_BOUNDS_EXCEEDED, SIGFPE, FPE_BOUND, 0},
    {"undefined_op", undefined_op, XCPT_ILLEGAL_INSTRUCTION, SIGILL, 0, 0},
    {"locked_op", locked_op, XCPT_INVALID_LOCK_SEQUENCE, SIGILL, 0, 0},
    {"privileged_op", privileged_op, XCPT_PRIVILEGED_INSTRUCTION, SIGILL, 0, 0},
    {"null_write", null_write, XCPT_ACCESS_VIOLATION, SIGSEGV, 0, 0},
    {"wild_read", wild_read, XCPT_ACCESS_VIOLATION, SIGSEGV, 0, 0},
    {"misaligned_read", misaligned_read, XCPT_DATATYPE_MISALIGNMENT, SIGSEGV, 0, 0},
    {"breakpoint", breakpoint, XCPT_BREAKPOINT, 0, 0, 0},
    {"fp_zero_divide", fp_zero_divide, XCPT_FLOAT_DIVIDE_BY_ZERO, SIGFPE, FPE_ZERODIVIDE, 0},
    {"fp_invalid", fp_invalid, XCPT_FLOAT_INVALID_OPERATION, SIGFPE, FPE_INVALID, 0},
    {"fp_denormal", fp_denormal, XCPT_FLOAT_DENORMAL_OPERAND, SIGFPE, FPE_DENORMAL, 0},
    {"fp_overflow", fp_overflow, XCPT_FLOAT_OVERFLOW, SIGFPE, FPE_OVERFLOW, 0},
    {"fp_underflow", fp_underflow, XCPT_FLOAT_UNDERFLOW, SIGFPE, FPE_UNDERFLOW, 0},
    {"fp_inexact", fp_inexact, XCPT_FLOAT_INEXACT_RESULT, SIGFPE, FPE_INEXACT, 1},
    {"fp_stack_overflow", fp_stack_overflow, XCPT_FLOAT_STACK_CHECK, SIGFPE, FPE_STACKOVERFLOW, 0},
    {"fp_stack_underflow", fp_stack_underflow, XCPT_FLOAT_STACK_CHECK, SIGFPE, FPE_STACKUNDERFLOW, 0},
};
enum { NFAULTS = sizeof faults / sizeof faults[0] };

/* ---- the host's codes: a handler on top of the chain ends the routine */
static HostExceptionReport seen;
static HostContext seen_context;

static void return_from_routine(HostContext *c) {
    const uint32_t *frame = (const uint32_t *)c->ebp;
    c->esp = c->ebp + 8;
    c->ebp = frame[0];
    c->eip = frame[1];
    c->fp.status = 0;      /* empty, clean x87 stack for the caller */
    c->fp.tag = 0xFFFF;
    c->fp.control = 0x0322;
    c->eflags &= ~0x40000u;   /* alignment checking off again */
}

static uint32_t end_routine(HostExceptionReport *r, HostRegistration *g, HostContext *c, void *d) {
    (void)g, (void)d;
    if (r->flags & EH_UNWINDING) return XCPT_CONTINUE_SEARCH;
    seen = *r;
    seen_context = *c;
    return_from_routine(c);
    return XCPT_CONTINUE_EXECUTION;
}

static void host_codes(void) {
    HostRegistration reg = {0, end_routine};
    DosSetExceptionHandler(&reg);
    for (int i = 0; i < NFAULTS; ++i) {
        seen.code = 0;
        faults[i].routine();
        if (seen.code != faults[i].code) th_write(faults[i].name), th_write(": ");
        CHECK_EQ(seen.code, faults[i].code);
    }
    /* the parameters of an access violation: kind and address */
    null_write();
    CHECK_EQ(seen.param_count, 2);
    CHECK_EQ(seen.params[0], XCPT_WRITE_ACCESS);
    CHECK_EQ(seen.params[1], 0);
    wild_read();
    CHECK_EQ(seen.params[0], XCPT_READ_ACCESS);
    CHECK_EQ(seen.params[1], 4);
    CHECK((seen_context.flags & (CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS)) ==
          (CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS));
    CHECK_EQ((uint32_t)seen.address, seen_context.eip);
    /* the x87 state of a stack overflow: C1 set, all eight registers in use */
    fp_stack_overflow();
    CHECK(seen_context.flags & CONTEXT_FLOATING_POINT);
    CHECK(seen_context.fp.status & 0x0200);
    CHECK_EQ(seen_context.fp.tag & 0xFFFF, 0);
    fp_stack_underflow();
    CHECK(!(seen_context.fp.status & 0x0200));
    /* the faulting x87 instruction is the unit's last instruction */
    fp_zero_divide();
    CHECK(seen_context.fp.ip_offset >= (uint32_t)fp_zero_divide && seen_context.fp.ip_offset < seen_context.eip);
    DosUnsetExceptionHandler(&reg);
}

/* ---- the library's signals and subcodes ---------------------------------- */
static jmp_buf back;
static volatile int got_sig, got_subcode, got_third, handler_calls;

static void catcher(int sig, int subcode, int third) {
    got_sig = sig;
    got_subcode = subcode;
    got_third = third;
    ++handler_calls;
}
static void catch_and_jump(int sig, int subcode, int third) {
    catcher(sig, subcode, third);
    longjmp(back, 1);
}

static void library_signals(void) {
    for (int i = 0; i < NFAULTS; ++i) {
        const struct fault *f = &faults[i];
        if (!f->sig) continue;
        got_sig = got_subcode = got_third = -1;
        signal(f->sig, (_SigFunc)(f->continues ? catcher : catch_and_jump));
        volatile int returned = 0;
        if (setjmp(back) == 0) {
            f->routine();
            returned = 1;
        }
        if (got_sig != f->sig || got_subcode != f->subcode) th_write(f->name), th_write(": ");
        CHECK_EQ(got_sig, f->sig);
        CHECK_EQ(got_subcode, f->subcode);
        CHECK_EQ(got_third, 0);
        CHECK_EQ(returned, f->continues);
        /* the jump restored the library's control word; no alignment
         * checking is left on from the handler */
        CHECK_EQ(_control87(0, 0), CW_DEFAULT);
        unsigned flags;
        __asm__ volatile("pushfl\n\tpopl %0" : "=r"(flags));
        CHECK(!(flags & 0x40000u));
    }
    /* a delivery resets the handler to the default */
    handler_calls = 0;
    signal(SIGFPE, (_SigFunc)catcher);
    int_overflow();
    CHECK_EQ(handler_calls, 1);
    CHECK(signal(SIGFPE, SIG_DFL) == SIG_DFL);
}

/* ---- changed contexts take effect -------------------------------------- */
/* A "math routine" that divides its argument by zero; the handler makes it
 * return 42 in ST(0), as the library's fix-up returns an error value. */
ROUTINE(divide_by_zero_routine, "\tfldl 8(%ebp)\n\tfdivl zero\n\tfwait");
double divide_by_zero_routine_d(double) __asm__("divide_by_zero_routine");
/* The same with a second value on the stack: the handler pops it. */
ROUTINE(two_values_routine, "\tfldl 8(%ebp)\n\tfld1\n\tfdivl zero\n\tfwait");
double two_values_routine_d(double) __asm__("two_values_routine");
/* An integer routine whose fault handler supplies the result in EAX. */
ROUTINE(faulting_int_routine, "\tmovl $7, %eax\n\txorl %edx, %edx\n\tmovl (%edx), %edx");
int faulting_int_routine_i(void) __asm__("faulting_int_routine");
/* A handler that redirects a register lets the faulting store complete. */
static int store_target;
ROUTINE(store_through_edx, "\txorl %eax, %eax\n\tmovl $99, %ecx\n\txorl %edx, %edx\n\tmovl %ecx, (%edx)");

/* Leave one value on the x87 stack: pop the others (top moves up, their
 * tags become empty). */
static void keep_top_only(HostFpState *fp) {
    for (;;) {
        uint32_t top = (fp->status >> 11) & 7;
        uint32_t next = (top + 1) & 7;
        if (((fp->tag >> (2 * next)) & 3) == 3) return;   /* ST(1) is empty */
        fp->tag |= 3u << (2 * top);
        fp->status = (fp->status & ~0x3800u) | (next << 11);
        for (int i = 0; i < 7; ++i) fp->st[i] = fp->st[i + 1];
    }
}

static uint32_t repair(HostExceptionReport *r, HostRegistration *g, HostContext *c, void *d) {
    (void)g, (void)d;
    if (r->flags & EH_UNWINDING) return XCPT_CONTINUE_SEARCH;
    if (r->code == XCPT_FLOAT_DIVIDE_BY_ZERO) {
        static const long double value = 42.0L;
        keep_top_only(&c->fp);
        __builtin_memcpy(&c->fp.st[0], &value, 10);
        c->fp.status &= ~0x80FFu;
        const uint32_t *frame = (const uint32_t *)c->ebp;
        c->esp = c->ebp + 8;
        c->ebp = frame[0];
        c->eip = frame[1];
        return XCPT_CONTINUE_EXECUTION;
    }
    if (r->code == XCPT_ACCESS_VIOLATION && c->eax == 7) {
        c->eax = 1234;
        const uint32_t *frame = (const uint32_t *)c->ebp;
        c->esp = c->ebp + 8;
        c->ebp = frame[0];
        c->eip = frame[1];
        return XCPT_CONTINUE_EXECUTION;
    }
    if (r->code == XCPT_ACCESS_VIOLATION) {
        c->edx = (uint32_t)&store_target;
        return XCPT_CONTINUE_EXECUTION;
    }
    return XCPT_CONTINUE_SEARCH;
}

static void changed_contexts(void) {
    HostRegistration reg = {0, repair};
    DosSetExceptionHandler(&reg);
    CHECK(divide_by_zero_routine_d(1.0) == 42.0);
    CHECK(divide_by_zero_routine_d(-3.0) + 1.0 == 43.0);
    CHECK(two_values_routine_d(5.0) == 42.0);
    struct { uint32_t control, status, tag, rest[4]; } env;
    __asm__ volatile("fnstenv %0" : "=m"(env));
    CHECK_EQ(env.tag & 0xFFFF, 0xFFFF);                     /* the stack is balanced: empty */
    CHECK_EQ(faulting_int_routine_i(), 1234);
    store_through_edx();
    CHECK_EQ(store_target, 99);
    DosUnsetExceptionHandler(&reg);
}

int main(void) {
    host_codes();
    library_signals();
    changed_contexts();
    return TEST_DONE();
}
