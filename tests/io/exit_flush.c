/* Buffered output reaches its file at exit, at return from main and after
 * _endthread; never after _exit or abort. */
// zeptest: name=return args=return stdout=written-at-return
// zeptest: name=exit args=exit stdout=written-at-exit
// zeptest: name=thread args=thread stdout=written-by-thread
// zeptest: name=quick_exit args=_exit stdout=^before$
// zeptest: name=abort args=abort exit=3 stdout=^before$
// zeptest: name=fault args=fault exit=139 stdout=^before$
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "zephost.h"

static volatile int thread_done;

static void thread_writes(void *arg) {
    (void)arg;
    fputs("written-by-thread", stdout);
    thread_done = 1;
    _endthread();
}

int main(int argc, char **argv) {
    const char *how = argc > 1 ? argv[1] : "return";
    /* stdout is a pipe or file here: fully buffered */
    uint32_t n;
    DosWrite(1, "before\n", 7, &n);
    if (strcmp(how, "return") == 0) {
        fputs("written-at-return", stdout);
        return 0;
    }
    if (strcmp(how, "exit") == 0) {
        fputs("written-at-exit", stdout);
        exit(0);
    }
    if (strcmp(how, "thread") == 0) {
        _beginthread(thread_writes, 0, 65536, 0);
        while (!thread_done) DosSleep(1);
        DosSleep(10);
        return 0;
    }
    fputs("must-not-appear", stdout);
    if (strcmp(how, "_exit") == 0) _exit(0);
    if (strcmp(how, "fault") == 0) *(volatile int *)0 = 1;
    abort();
}
