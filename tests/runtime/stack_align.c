/* The stack is 16-byte aligned at every call the start-up code makes: in
 * main, in the exit routines that exit runs, and in a thread's start
 * routine.  Code built for this target keeps 16-byte locals (vector
 * spills) at fixed offsets from the incoming stack, so a misaligned entry
 * shows as a misaligned local. */
#include <stdint.h>
#include <stdlib.h>
#include "harness.h"

static __attribute__((noinline)) int local_aligned(void) {
    char block[16] __attribute__((aligned(16)));
    uintptr_t a = (uintptr_t)block;
    __asm__ volatile("" : "+r"(a));   /* the compiler may not assume the answer */
    return (a & 15) == 0;
}

/* Runs after main's result line: a misaligned stack ends with exit code 1. */
static void exit_routine(void) {
    if (!local_aligned()) {
        th_write("FAIL stack misaligned in an exit routine\n");
        _exit(1);
    }
}

static volatile int thread_aligned = -1;
static void thread_body(void *arg) {
    (void)arg;
    thread_aligned = local_aligned();
}

int main(void) {
    CHECK(local_aligned());
    CHECK_EQ(atexit(exit_routine), 0);
    int tid = _beginthread(thread_body, 0, 65536, 0);
    CHECK(tid > 0);
    if (tid > 0) ZhWaitThread((uint32_t)tid);
    CHECK_EQ(thread_aligned, 1);
    return TEST_DONE();
}
