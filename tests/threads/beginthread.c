/* _beginthread and _endthread: the start routine's argument, the returned
 * identifier, _endthread from deep inside a thread, and host refusals. */
#include <errno.h>
#include <stdlib.h>
#include "harness.h"

/* Starts threads with _beginthread and checks, once ZhWaitThread has returned, what they left in
   these shared variables. One thread records its argument and identifier; the other ends itself
   from inside nested calls. */
static volatile unsigned long started_tid;
static volatile int got_arg, after_endthread, reached;

static void takes_arg(void *arg) {
    got_arg = *(int *)arg;
    started_tid = *_threadid;
}

/* Called with 3, it is four frames deep when _endthread runs. after_endthread would be set if that
   call returned or an outer frame went on. */
static void leave_early(int depth) {
    if (depth > 0) leave_early(depth - 1);
    else reached = 1, _endthread();
    after_endthread = 1;
}

static void ends_itself(void *arg) {
    (void)arg;
    leave_early(3);
    after_endthread = 1;
}

int main(void) {
    int value = 4711;
    int tid = _beginthread(takes_arg, 0, 65536, &value);
    CHECK(tid > 1);
    if (tid > 0) ZhWaitThread((uint32_t)tid);
    CHECK_EQ(got_arg, 4711);
    CHECK_EQ(started_tid, tid);

    /* the stack-bottom argument is ignored */
    static char unused_stack[256];
    tid = _beginthread(ends_itself, unused_stack, 65536, 0);
    CHECK(tid > 1);
    if (tid > 0) ZhWaitThread((uint32_t)tid);
    CHECK(reached);
    CHECK(!after_endthread);

    static const unsigned refused[] = {0, 0x80000000u, 0xFFFFFFFFu};
    for (unsigned i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
        /* Both codes are cleared for each size, so a value left by the previous refusal cannot
           pass. */
        errno = 0;
        _doserrno = 0;
        CHECK_EQ(_beginthread(takes_arg, 0, refused[i], &value), -1);
        CHECK_EQ(errno, 60);
        CHECK_EQ(_doserrno, ERROR_NOT_ENOUGH_MEMORY);
    }
    return TEST_DONE();
}
