/* One compiled expression shared by 8 threads: each gets the results that
 * one thread alone gets (regexec keeps its state on the caller's stack). */
#include <regex.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

enum { THREADS = 8, ROUNDS = 3000, SUBJECTS = 6 };

static const char *const subjects[SUBJECTS] = {
    "key = value", "  alpha=beta  ", "x=", "=y", "no equals here", "a.b-c = d_e f",
};
static regex_t shared;
static regmatch_t expected[SUBJECTS][4];
static int expected_rc[SUBJECTS];
static volatile int mismatches, done;

static void worker(void *arg) {
    (void)arg;
    for (int r = 0; r < ROUNDS; ++r) {
        for (int s = 0; s < SUBJECTS; ++s) {
            regmatch_t m[4];
            memset(m, 0x7F, sizeof m);
            int rc = regexec(&shared, subjects[s], 4, m, 0);
            if (rc != expected_rc[s] || (rc == 0 && memcmp(m, expected[s], sizeof m) != 0))
                __atomic_add_fetch(&mismatches, 1, __ATOMIC_RELAXED);
        }
    }
    __atomic_add_fetch(&done, 1, __ATOMIC_RELEASE);
}

int main(void) {
    CHECK_EQ(regcomp(&shared, "^ *([a-z._-]+) *= *(([a-z_]+)( [a-z]+)*)? *$", REG_EXTENDED), 0);
    int matched = 0;
    for (int s = 0; s < SUBJECTS; ++s) {
        memset(expected[s], 0x7F, sizeof expected[s]);
        expected_rc[s] = regexec(&shared, subjects[s], 4, expected[s], 0);
        matched += expected_rc[s] == 0;
    }
    CHECK_EQ(matched, 4);
    CHECK_EQ(expected[0][1].rm_so, 0);
    CHECK_EQ(expected[0][1].rm_eo, 3);
    CHECK_EQ(expected[0][2].rm_so, 6);
    CHECK_EQ(expected[5][3].rm_eo, 11);
    for (int t = 0; t < THREADS; ++t) CHECK(_beginthread(worker, 0, 65536, 0) > 0);
    for (int i = 0; i < 30000 && __atomic_load_n(&done, __ATOMIC_ACQUIRE) < THREADS; ++i) DosSleep(1);
    CHECK_EQ(done, THREADS);
    CHECK_EQ(mismatches, 0);
    /* Let the workers finish ending before the process ends: an exit that
     * overtakes a thread inside _endthread can hang in the host's
     * termination of that thread. */
    DosSleep(200);
    regfree(&shared);
    return TEST_DONE();
}
