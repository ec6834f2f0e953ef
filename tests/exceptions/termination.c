/* How signals and exceptions end the process: raise with the default
 * action for every signal, abort, _assert, a failed non-local jump, the
 * exit unwind that handlers see, and exceptions no handler takes.  A
 * program destructor reports whether the detach processing was skipped
 * (the abnormal-termination flag of RuntimeGlobals, bit 1 of the flags at
 * offset 32).
 *
 * zeptest annotations: */
// zeptest: name=raise_1 args=raise,1 exit=99 stdout=^detach=normal$
// zeptest: name=raise_2 args=raise,2 exit=99 stdout=^detach=normal$
// zeptest: name=raise_3 args=raise,3 exit=99 stdout=^detach=normal$
// zeptest: name=raise_4 args=raise,4 exit=99 stdout=^detach=normal$
// zeptest: name=raise_5 args=raise,5 exit=3 stdout=^detach=abnormal$
// zeptest: name=raise_6 args=raise,6 exit=99 stdout=^detach=normal$
// zeptest: name=raise_7 args=raise,7 exit=0 stdout=^raise.returned.0$
// zeptest: name=raise_8 args=raise,8 exit=0 stdout=^raise.returned.0$
// zeptest: name=raise_9 args=raise,9 exit=0 stdout=^raise.returned.0$
// zeptest: name=raise_10 args=raise,10 exit=99 stdout=^detach=normal$
// zeptest: name=abort args=abort exit=3 stdout=^detach=abnormal$
// zeptest: name=abort_handler args=abort_handler exit=3 stdout=^handler.5$
// zeptest: name=abort_handler_detach args=abort_handler exit=3 stdout=^detach=abnormal$
// zeptest: name=assert_message args=assert exit=3 stderr=Assertion.failed:.1.==.2,.file.*termination[.]c,.line.[0-9]+
// zeptest: name=assert_detach args=assert exit=3 stdout=^detach=abnormal$
// zeptest: name=underscore_exit args=_exit exit=5 stdout=^detach=abnormal$
// zeptest: name=exit args=exit exit=5 stdout=^detach=normal$
// zeptest: name=longjmp_fails args=longjmp_fails exit=99 stderr=non-local.jump.could.not.unwind
// zeptest: name=exit_unwind args=exit_unwind exit=4 stdout=^exit-unwind.C0010001$
// zeptest: name=unhandled args=unhandled exit=139 stdout=^exit-unwind.C0010001$
// zeptest: name=noncontinuable args=noncontinuable exit=134 stderr=non-continuable.exception
#include <setjmp.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

#include <assert.h>

static void report_detach(void) __attribute__((destructor));
static void report_detach(void) {
    unsigned flags = *(volatile unsigned *)((char *)_PGLOBAL_PTR + 32);
    th_write(flags & 2 ? "detach=abnormal\n" : "detach=normal\n");
}

static void write_hex(uint32_t v) {
    char buf[9];
    for (int i = 7; i >= 0; --i, v >>= 4) buf[i] = "0123456789ABCDEF"[v & 15];
    buf[8] = 0;
    th_write(buf);
}

static void handler(int sig) {
    char buf[24];
    th_write("handler ");
    th_write(th_num(sig, buf));
    th_write("\n");
}

/* Sees the exit unwind of the thread's chain. */
static uint32_t watch_exit(HostExceptionReport *r, HostRegistration *g, HostContext *c, void *d) {
    (void)g, (void)c, (void)d;
    if (r->flags & EH_EXIT_UNWIND) {
        th_write("exit-unwind ");
        write_hex(r->code);
        th_write("\n");
    }
    return XCPT_CONTINUE_SEARCH;
}

/* Continues the program's own exception, though it is non-continuable. */
static uint32_t continue_own(HostExceptionReport *r, HostRegistration *g, HostContext *c, void *d) {
    (void)g, (void)c, (void)d;
    return r->code == 0xE0000001u ? XCPT_CONTINUE_EXECUTION : XCPT_CONTINUE_SEARCH;
}

/* setjmp in a frame whose handler record is gone by the time of the jump */
static jmp_buf stale;
static void set_stale(void) {
    HostRegistration reg = {0, watch_exit};
    DosSetExceptionHandler(&reg);
    if (setjmp(stale) != 0) th_write("jumped into a dead frame\n");
    DosUnsetExceptionHandler(&reg);
}

int main(int argc, char **argv) {
    const char *mode = argc > 1 ? argv[1] : "";
    if (strcmp(mode, "raise") == 0) {
        char buf[24];
        int sig = 0;
        for (const char *p = argv[2]; *p; ++p) sig = sig * 10 + (*p - '0');
        int rc = raise(sig);
        th_write("raise returned ");
        th_write(th_num(rc, buf));
        th_write("\n");
        return 0;
    }
    if (strcmp(mode, "abort") == 0) abort();
    if (strcmp(mode, "abort_handler") == 0) {
        signal(SIGABRT, handler);
        abort();
    }
    if (strcmp(mode, "assert") == 0) assert(1 == 2);
    if (strcmp(mode, "_exit") == 0) _exit(5);
    if (strcmp(mode, "exit") == 0) exit(5);
    if (strcmp(mode, "longjmp_fails") == 0) {
        set_stale();
        longjmp(stale, 1);
    }
    HostRegistration reg = {0, watch_exit};
    if (strcmp(mode, "exit_unwind") == 0) {
        DosSetExceptionHandler(&reg);
        exit(4);
    }
    if (strcmp(mode, "unhandled") == 0) {
        /* the only record: nothing handles the fault */
        ZhThreadInfo()->exception_chain = &reg;
        *(volatile int *)0 = 1;
    }
    if (strcmp(mode, "noncontinuable") == 0) {
        HostRegistration top = {0, continue_own};
        DosSetExceptionHandler(&top);
        HostExceptionReport r = {0xE0000001u, EH_NONCONTINUABLE, 0, 0, 0, {0}};
        DosRaiseException(&r);
        th_write("continued a non-continuable exception\n");
    }
    return 0;
}
