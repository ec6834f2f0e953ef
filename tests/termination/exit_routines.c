/* Exit routines and the ends of a process.  Each case is a run of its own;
 * routines leave markers on standard output with the host's DosWrite, and
 * the first routine registered (the last to run) ends the line.
 *
 * zeptest annotations: */
// zeptest: name=order args=order exit=5 stdout=^mainC1oDBA$
// zeptest: name=limit args=limit exit=0 stdout=^ran=32,refused=ok$
// zeptest: name=underscore_exit args=_exit exit=5 stdout=^before$
// zeptest: name=exit_in_routine args=nested exit=9 stdout=^mainB$
#include <stdlib.h>
#include <string.h>
#include "harness.h"

static void mark(const char *s) { th_write(s); }

/* ---- order: A, B (_onexit), C registered; C registers more while exiting */
static void routine_x(void) { mark("X"); }
static int routine_d(void) { mark("D"); return 0; }
static void routine_a(void) { mark("A\n"); }
static int routine_b(void) { mark("B"); return 0; }
static void routine_c(void) {
    mark("C");
    mark(atexit(routine_x) == 1 ? "1" : "?");       /* refused once exiting */
    mark(_onexit(routine_d) == routine_d ? "o" : "?");  /* accepted, runs next */
}

static void order_case(void) {
    if (atexit(routine_a) != 0 || _onexit(routine_b) != routine_b || atexit(routine_c) != 0)
        mark("registration failed ");
    mark("main");
    exit(5);
}

/* ---- limit: 32 routines in all, atexit and _onexit mixed */
static int ran;
static const char *refused = "bad";
static void count_atexit(void) { ++ran; }
static int count_onexit(void) { ++ran; return 0; }
static void report(void) {
    char buf[16];
    ++ran;
    mark("ran=");
    mark(th_num(ran, buf));
    mark(",refused=");
    mark(refused);
    mark("\n");
}

static void limit_case(void) {
    int ok = atexit(report) == 0;
    for (int i = 1; i < 32; ++i)
        ok &= i % 2 ? atexit(count_atexit) == 0 : _onexit(count_onexit) == count_onexit;
    if (ok && atexit(routine_x) == 1 && _onexit(routine_d) == 0) refused = "ok";
}

/* ---- _exit: no routine runs */
static void after_exit(void) { mark("-ran\n"); }

static void underscore_exit_case(void) {
    atexit(after_exit);
    mark("before");
    _exit(5);
}

/* ---- exit inside an exit routine ends the process at once */
static void routine_exits(void) {
    mark("B");
    exit(9);
}

static void nested_case(void) {
    atexit(routine_a);
    atexit(routine_exits);
    mark("main");
    exit(3);
}

int main(int argc, char **argv) {
    const char *c = argc > 1 ? argv[1] : "";
    if (strcmp(c, "order") == 0) order_case();
    if (strcmp(c, "limit") == 0) limit_case();
    if (strcmp(c, "_exit") == 0) underscore_exit_case();
    if (strcmp(c, "nested") == 0) nested_case();
    return 0;
}
