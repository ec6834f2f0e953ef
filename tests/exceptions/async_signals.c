/* Asynchronous signals: the host's interrupt, kill and break signals as C
 * signals 6, 4 and 10; a signal held back until the previous one is
 * acknowledged; deferral while the program is blocked inside a library
 * call; interrupted host waits; default actions; and the asynchronous
 * termination that the other threads see when one thread ends the process.
 *
 * zeptest annotations: */
// zeptest: name=deliveries args=checks exit=0 stdout=^[0-9]+.passed,.0.failed$
// zeptest: name=default_interrupt args=default,1 exit=130
// zeptest: name=default_kill args=default,3 exit=143
// zeptest: name=default_break args=default,4 exit=131
// zeptest: name=exit_from_thread args=exit_from_thread exit=7 stdout=^async-termination.thread.1$
// zeptest: name=exit_from_main args=exit_from_main exit=0 stdout=^async-termination.thread.2$
#include <excpt.h>
#include <setjmp.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

unsigned long _RequestSem(void *lock, unsigned long timeout);
unsigned long _ReleaseSem(void *lock);

static volatile int got_sig, calls;

static void recorder(int sig) {
    got_sig = sig;
    ++calls;
}

static uint32_t now_ms(void) {
    uint32_t ms = 0;
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms);
    return ms;
}

/* ---- delivery in program code ------------------------------------------- */
static void kinds(void) {
    static const struct { uint32_t kind; int sig; } table[] = {
        {XCPT_SIGNAL_INTR, SIGINT}, {XCPT_SIGNAL_KILLPROC, SIGTERM}, {XCPT_SIGNAL_BREAK, SIGBREAK}};
    for (unsigned i = 0; i < sizeof table / sizeof table[0]; ++i) {
        calls = 0;
        got_sig = 0;
        signal(table[i].sig, recorder);
        CHECK_EQ(ZhRaiseSignal(table[i].kind), 0);   /* delivered before the call returns */
        CHECK_EQ(calls, 1);
        CHECK_EQ(got_sig, table[i].sig);
        signal(table[i].sig, SIG_IGN);
        CHECK_EQ(ZhRaiseSignal(table[i].kind), 0);   /* ignored: the program goes on */
        CHECK_EQ(calls, 1);
        signal(table[i].sig, SIG_DFL);
    }
}

/* A second interrupt raised inside the handler of the first waits until
 * the first handler has returned. */
static volatile int calls_seen_inside;
static void raises_again(int sig) {
    (void)sig;
    if (++calls == 1) {
        signal(SIGINT, raises_again);
        ZhRaiseSignal(XCPT_SIGNAL_INTR);
        calls_seen_inside = calls;
    }
}

static jmp_buf back;
static void jumper(int sig) {
    (void)sig;
    ++calls;
    longjmp(back, 1);
}

static void held_back(void) {
    calls = 0;
    signal(SIGINT, raises_again);
    ZhRaiseSignal(XCPT_SIGNAL_INTR);
    CHECK_EQ(calls_seen_inside, 1);
    CHECK_EQ(calls, 2);
    /* a handler left by longjmp still lets the next interrupt through */
    calls = 0;
    signal(SIGINT, jumper);
    if (setjmp(back) == 0) ZhRaiseSignal(XCPT_SIGNAL_INTR);
    CHECK_EQ(calls, 1);
    signal(SIGINT, recorder);
    ZhRaiseSignal(XCPT_SIGNAL_INTR);
    CHECK_EQ(calls, 2);
}

/* ---- deferral inside a blocked library call -------------------------------- */
static void *exit_lock;              /* the exit-list lock atexit takes */
static volatile int calls_before_release;

static void interrupter(void *arg) {
    (void)arg;
    /* wait until main waits for the lock (count: holders and waiters - 1) */
    while (*(volatile short *)exit_lock < 1) DosSleep(1);
    DosSleep(50);
    ZhRaiseSignal(XCPT_SIGNAL_INTR);
    DosSleep(200);
    calls_before_release = calls;
    _ReleaseSem(exit_lock);
}

static void nothing(void) {}

static void deferred(void) {
    exit_lock = *(void **)((char *)_PGLOBAL_PTR + 52);   /* RuntimeGlobals: exit table */
    calls = 0;
    calls_before_release = -1;
    signal(SIGINT, recorder);
    CHECK_EQ(_RequestSem(exit_lock, SEM_INDEFINITE_WAIT), 0);
    CHECK(_beginthread(interrupter, 0, 65536, 0) > 1);
    CHECK_EQ(atexit(nothing), 0);    /* the result survives the delivery */
    CHECK_EQ(calls_before_release, 0);
    CHECK_EQ(calls, 1);
}

/* ---- interrupted host waits ---------------------------------------------- */
static volatile int about_to_wait;
static void late_interrupt(void *arg) {
    (void)arg;
    while (!about_to_wait) DosSleep(1);
    DosSleep(100);
    ZhRaiseSignal(XCPT_SIGNAL_INTR);
}

static void interrupted_waits(void) {
    HEV ev;
    CHECK_EQ(DosCreateEventSem(0, &ev, 0, 0), 0);
    for (int wait_on_event = 0; wait_on_event < 2; ++wait_on_event) {
        calls = 0;
        signal(SIGINT, recorder);
        about_to_wait = 0;
        _beginthread(late_interrupt, 0, 65536, 0);
        uint32_t start = now_ms();
        about_to_wait = 1;
        uint32_t rc = wait_on_event ? DosWaitEventSem(ev, 5000) : DosSleep(5000);
        CHECK_EQ(rc, ERROR_INTERRUPT);
        CHECK(now_ms() - start < 4000);
        CHECK_EQ(calls, 1);
    }
    DosCloseEventSem(ev);
}

/* ---- asynchronous termination ------------------------------------------------ */
static unsigned int watch(ExceptionReport *r, ExceptionRegistration *g, ExceptionContext *c, void *d) {
    (void)g, (void)c, (void)d;
    if (r->code == XCPT_ASYNC_PROCESS_TERMINATE) {
        char buf[24];
        th_write("async-termination thread ");
        th_write(th_num((long long)*_threadid, buf));
        th_write("\n");
    }
    return XCPT_CONTINUE_SEARCH;
}

static volatile int sleeper_running;
static void sleeper(void *arg) {
    (void)arg;
    sleeper_running = 1;
    for (;;) DosSleep(10);
}

static void exits(void *arg) {
    (void)arg;
    DosSleep(100);
    exit(7);
}

int main(int argc, char **argv) {
    const char *mode = argc > 1 ? argv[1] : "checks";
    if (strcmp(mode, "default") == 0) {
        ZhRaiseSignal((uint32_t)(argv[2][0] - '0'));
        return 0;
    }
    if (strcmp(mode, "exit_from_thread") == 0) {
        _eh_add(watch);
        _beginthread(exits, 0, 65536, 0);
        for (;;) DosSleep(10);
    }
    if (strcmp(mode, "exit_from_main") == 0) {
        _eh_add(watch);
        _beginthread(sleeper, 0, 65536, 0);
        while (!sleeper_running) DosSleep(1);
        return 0;
    }
    kinds();
    held_back();
    deferred();
    interrupted_waits();
    return TEST_DONE();
}
