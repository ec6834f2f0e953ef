/* A process that ends while its other threads are busy inside the host's
 * services (memory, semaphores, files) and the heap: each thread either
 * takes the end-of-process exception or is left alone, but none is parked
 * holding a lock that the end of the process needs, so the process always
 * ends.  The program runs itself many times; a child that hangs is ended
 * by its alarm and counts as a failure. */
#include <process.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"
#include "runtime/messages_sys.h"

#define CHILD_RUNS 40
#define ALARM_SECONDS 20

static void busy(void *arg) {
    (void)arg;
    for (;;) {
        void *p = 0;
        if (DosAllocMem(&p, 65536, PAG_COMMIT | PAG_READ | PAG_WRITE) == 0) DosFreeMem(p);
        free(malloc(100));
        HEV ev;
        if (DosCreateEventSem(0, &ev, 0, 0) == 0) DosCloseEventSem(ev);
    }
}

int main(int argc, char **argv) {
    if (argc > 1 && strcmp(argv[1], "child") == 0) {
        ms_sys(27 /* alarm */, ALARM_SECONDS, 0, 0);
        for (int i = 0; i < 6; ++i) _beginthread(busy, 0, 65536, 0);
        DosSleep(5);
        return 0;   /* exit while the threads run */
    }
    char *args[] = {argv[0], "child", 0};
    char *env[] = {"TZ=UTC0", 0};
    int ok = 0;
    for (int i = 0; i < CHILD_RUNS; ++i) ok += ms_run_child(args, env, ".") == 0;
    CHECK_EQ(ok, CHILD_RUNS);
    return TEST_DONE();
}
