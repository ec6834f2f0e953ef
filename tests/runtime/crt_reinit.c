/* _CRT_init and _CRT_term called by another user of the library in the same
 * process: a second initialisation only counts, and the matching
 * termination only flushes, so everything keeps working afterwards. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

#define RG_TERMINATING (1ul << 30)
#define RG_INITIALISED (1ul << 31)

static volatile int thread_ran;
static void thread_body(void *arg) { thread_ran = *(int *)arg; }

int main(void) {
    const volatile unsigned long *flags =
        (const volatile unsigned long *)((const char *)_PGLOBAL_PTR + 32);
    static int marker;
    *_threadstore() = &marker;
    errno = 7;
    char **env = _environ;

    for (int round = 0; round < 2; ++round) {
        CHECK_EQ(_CRT_init(), 0);
        CHECK_EQ(_CRT_init(), 0);
        _CRT_term();
        _CRT_term();
    }
    CHECK(*flags & RG_INITIALISED);
    CHECK(!(*flags & RG_TERMINATING));
    /* the thread's record, the environment and the heap are still there */
    CHECK(*_threadstore() == &marker);
    CHECK_EQ(errno, 7);
    CHECK(_environ == env && _environ[0] != 0);
    void *p = malloc(100);
    CHECK(p != 0);
    if (p) memset(p, 1, 100);
    free(p);
    /* and threads start and get their records */
    int value = 3;
    int tid = _beginthread(thread_body, 0, 65536, &value);
    CHECK(tid > 0);
    if (tid > 0) ZhWaitThread((uint32_t)tid);
    CHECK_EQ(thread_ran, 3);
    return TEST_DONE();
}
