/* signal and raise with handlers, SIG_IGN and bad numbers; handlers called
 * in either linkage; leaving a handler by longjmp; the program's registered
 * handlers (_eh_add, _eh_del) and their place before the library's. */
#include <errno.h>
#include <excpt.h>
#include <float.h>
#include <setjmp.h>
#include <signal.h>
#include "harness.h"

static volatile int got_sig, got_subcode, got_third, calls;

static void recorder(int sig, int subcode, int third) {
    got_sig = sig;
    got_subcode = subcode;
    got_third = third;
    ++calls;
}

/* compiled for the register convention: (sig, subcode, 0) in EAX, EDX, ECX */
static void __attribute__((regparm(3))) register_recorder(int sig, int subcode, int third) {
    recorder(sig, subcode, third);
}

static void bad_numbers(void) {
    static const int bad[] = {0, 11, -1, 1000};
    for (unsigned i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
        errno = 0;
        CHECK(signal(bad[i], (_SigFunc)recorder) == SIG_ERR);
        CHECK_EQ(errno, 36);
        errno = 5;
        CHECK_EQ(raise(bad[i]), -1);
        CHECK_EQ(errno, 5);
    }
}

static void handlers_for_every_signal(void) {
    for (int sig = 1; sig <= 10; ++sig) {
        _SigFunc h = sig % 2 ? (_SigFunc)recorder : (_SigFunc)register_recorder;
        CHECK(signal(sig, h) == SIG_DFL);
        CHECK(signal(sig, h) == h);       /* the second call returns the first handler */
        got_sig = got_subcode = got_third = -1;
        calls = 0;
        CHECK_EQ(raise(sig), 0);
        CHECK_EQ(calls, 1);
        CHECK_EQ(got_sig, sig);
        CHECK_EQ(got_subcode, sig == SIGFPE ? FPE_EXPLICITGEN : 0);
        CHECK_EQ(got_third, 0);
        /* delivered once per installation: the entry is default again */
        CHECK(signal(sig, SIG_DFL) == SIG_DFL);
    }
    /* the program-defined signals do nothing by default */
    for (int sig = SIGUSR1; sig <= SIGUSR3; ++sig) CHECK_EQ(raise(sig), 0);
    /* SIG_IGN: every signal, even SIGABRT, is then ignored by raise */
    for (int sig = 1; sig <= 10; ++sig) {
        signal(sig, SIG_IGN);
        CHECK_EQ(raise(sig), 0);
        CHECK(signal(sig, SIG_DFL) == SIG_IGN);   /* ignoring leaves the entry */
    }
}

/* ---- leaving a handler by longjmp ------------------------------------- */
static jmp_buf back;
static volatile int unwound, unwind_flags;

static void jumper(int sig) {
    (void)sig;
    _control87(0x037F, 0xFFFF);   /* the jump must undo this */
    longjmp(back, 7);
}

static uint32_t watch_unwind(HostExceptionReport *r, HostRegistration *g, HostContext *c, void *d) {
    (void)g, (void)c, (void)d;
    if (r->flags & EH_UNWINDING) ++unwound, unwind_flags = (int)r->flags;
    return XCPT_CONTINUE_SEARCH;
}

static void leaving_by_longjmp(void) {
    void *head = ZhThreadInfo()->exception_chain;
    volatile int value = 0, after_raise = 0;
    HostRegistration watch = {0, watch_unwind};
    signal(SIGSEGV, jumper);
    if ((value = setjmp(back)) == 0) {
        DosSetExceptionHandler(&watch);   /* registered after the setjmp */
        raise(SIGSEGV);
        after_raise = 1;
    }
    CHECK_EQ(value, 7);
    CHECK(!after_raise);
    CHECK_EQ(unwound, 1);
    CHECK(!(unwind_flags & EH_EXIT_UNWIND));
    CHECK(ZhThreadInfo()->exception_chain == head);
    CHECK_EQ(_control87(0, 0), CW_DEFAULT);

    /* longjmp(env, 0) returns 1; setjmp inside a loop */
    int rounds = 0;
    volatile int last = -1;
    while (rounds < 3) {
        last = setjmp(back);
        if (rounds++ < 2) longjmp(back, 0);
    }
    CHECK_EQ(last, 1);
}

/* ---- registered handlers ------------------------------------------------ */
static char order[8];
static int order_len;
static volatile int segv_calls;
static int target;

static void count_segv(int sig) { (void)sig, ++segv_calls; }

static unsigned int newer(ExceptionReport *r, ExceptionRegistration *g, ExceptionContext *c, void *d) {
    (void)g, (void)c;
    if (r->code == XCPT_ACCESS_VIOLATION && order_len < 7) order[order_len++] = d ? 'x' : 'N';
    return XCPT_CONTINUE_SEARCH;
}

static unsigned int older(ExceptionReport *r, ExceptionRegistration *g, ExceptionContext *c, void *d) {
    (void)g, (void)d;
    if (r->code != XCPT_ACCESS_VIOLATION) return XCPT_CONTINUE_SEARCH;
    if (order_len < 7) order[order_len++] = 'O';
    c->edx = (unsigned int)&target;   /* let the store complete */
    return XCPT_CONTINUE_EXECUTION;
}

static void registered_handlers(void) {
    CHECK_EQ(_eh_del(older), 1);   /* not registered */
    CHECK_EQ(_eh_add(older), 0);
    CHECK_EQ(_eh_add(newer), 0);
    signal(SIGSEGV, count_segv);
    __asm__ volatile("xorl %%edx, %%edx\n\tmovl $5, %%ecx\n\tmovl %%ecx, (%%edx)" : : : "ecx", "edx", "memory");
    order[order_len] = 0;
    CHECK_STR(order, "NO");        /* newest first, with a null dispatcher argument */
    CHECK_EQ(target, 5);
    CHECK_EQ(segv_calls, 0);       /* a registered handler continued: no signal */
    CHECK(signal(SIGSEGV, SIG_DFL) == (_SigFunc)count_segv);
    CHECK_EQ(_eh_del(newer), 0);
    CHECK_EQ(_eh_del(older), 0);
    CHECK_EQ(_eh_del(older), 1);
}

int main(void) {
    bad_numbers();
    handlers_for_every_signal();
    leaving_by_longjmp();
    registered_handlers();
    return TEST_DONE();
}
