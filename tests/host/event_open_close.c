/* Opening and closing one event semaphore on several threads at once (a
 * shared heap's lock opened by one user while another closes it) keeps
 * its count of opens exact: after every thread has closed what it opened
 * the event is still valid, and the creator's close ends it. */
#include "harness.h"

enum { kThreads = 4, kRounds = 20000 };

static HEV g_event;
static volatile int g_failures;

static void open_close(uint32_t arg) {
    (void)arg;
    for (int i = 0; i < kRounds; ++i) {
        HEV h = g_event;
        if (DosOpenEventSem(0, &h) != 0 || DosCloseEventSem(h) != 0)
            __atomic_add_fetch(&g_failures, 1, __ATOMIC_SEQ_CST);
    }
}

int main(void) {
    CHECK_EQ(DosCreateEventSem(0, &g_event, DC_SEM_SHARED, 0), 0);
    uint32_t tids[kThreads];
    for (int i = 0; i < kThreads; ++i) CHECK_EQ(DosCreateThread(&tids[i], open_close, 0, 0, 65536), 0);
    for (int i = 0; i < kThreads; ++i) ZhWaitThread(tids[i]);
    CHECK_EQ(g_failures, 0);
    CHECK_EQ(DosPostEventSem(g_event), 0);            /* still open: the creator's */
    CHECK_EQ(DosCloseEventSem(g_event), 0);
    CHECK_EQ(DosPostEventSem(g_event), ERROR_INVALID_HANDLE);  /* that was the last */
    return TEST_DONE();
}
