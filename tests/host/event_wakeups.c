/* Event semaphores: a post must wake a waiter that is going to sleep at
 * that moment, and a post with nobody asleep must still be seen by the
 * next wait.  Two threads hand a turn back and forth through two events
 * many times (each wait, reset and post races the other thread's); a lost
 * wake-up shows as a wait that times out. */
#include "harness.h"

enum { kRounds = 20000, kPatience = 10000 };

static HEV g_ping, g_pong;
static volatile int g_lost;

/* wait for the event, then reset it for the next round */
static int take_turn(HEV h) {
    uint32_t posts;
    if (DosWaitEventSem(h, kPatience) != 0) return 0;
    return DosResetEventSem(h, &posts) == 0 && posts == 1;
}

static void ponger(uint32_t arg) {
    (void)arg;
    for (int i = 0; i < kRounds; ++i) {
        if (!take_turn(g_ping)) { g_lost = 1; return; }
        if (DosPostEventSem(g_pong) != 0) { g_lost = 1; return; }
    }
}

/* a post with nobody waiting leaves the event posted for a later wait */
static void unwatched_post_cases(void) {
    HEV h;
    uint32_t posts = 0;
    CHECK_EQ(DosCreateEventSem(0, &h, 0, 0), 0);
    CHECK_EQ(DosWaitEventSem(h, 0), ERROR_TIMEOUT);
    CHECK_EQ(DosPostEventSem(h), 0);
    CHECK_EQ(DosWaitEventSem(h, 0), 0);
    CHECK_EQ(DosWaitEventSem(h, SEM_INDEFINITE_WAIT), 0);
    CHECK_EQ(DosResetEventSem(h, &posts), 0);
    CHECK_EQ(posts, 1);
    CHECK_EQ(DosWaitEventSem(h, 20), ERROR_TIMEOUT);
    CHECK_EQ(DosCloseEventSem(h), 0);
}

/* a sleeper is woken by the post of another thread */
static void ping_pong_cases(void) {
    CHECK_EQ(DosCreateEventSem(0, &g_ping, 0, 0), 0);
    CHECK_EQ(DosCreateEventSem(0, &g_pong, 0, 0), 0);
    uint32_t tid;
    CHECK_EQ(DosCreateThread(&tid, ponger, 0, 0, 65536), 0);
    int rounds = 0;
    for (; rounds < kRounds && !g_lost; ++rounds) {
        if (DosPostEventSem(g_ping) != 0 || !take_turn(g_pong)) { g_lost = 1; break; }
    }
    ZhWaitThread(tid);
    CHECK_EQ(g_lost, 0);
    CHECK_EQ(rounds, kRounds);
    CHECK_EQ(DosCloseEventSem(g_ping), 0);
    CHECK_EQ(DosCloseEventSem(g_pong), 0);
}

int main(void) {
    unwatched_post_cases();
    ping_pong_cases();
    return TEST_DONE();
}
