/* strtok: a table of tokenising cases, and two threads tokenising their
 * own strings in turns without disturbing each other. */
#include <stdlib.h>
#include <string.h>
#include "harness.h"

/* Runs strtok over a table of texts and delimiter sets, then over one string whose delimiters
   change, and last in two threads that alternate calls on separate strings. In the threaded part
   two event semaphores pass the turn back and forth, so a saved position shared between threads
   would surface as a wrong token. The worker only stores its results in worker_got; the main
   thread checks them after ZhWaitThread has returned. */
struct tok_case {
    const char *text, *delims;
    const char *tokens[5]; /* ended by 0 */
};

static void tokenise(void) {
    static const struct tok_case cases[] = {
        {"a b c", " ", {"a", "b", "c", 0}},
        {"  lead and trail  ", " ", {"lead", "and", "trail", 0}},
        {",,a,,,b", ",", {"a", "b", 0}},
        {"", " ", {0}},
        {"   ", " ", {0}},
        {"abc", "", {"abc", 0}},
        {"x=1;y=2", "=;", {"x", "1", "y", "2", 0}},
        {"\xe4\xe5|\xe6", "|", {"\xe4\xe5", "\xe6", 0}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* strtok writes into its text and a literal must not be changed, so each row works on a
           copy. strcpy checks no length: a new row must fit 32 bytes with its terminator. */
        char buf[32];
        strcpy(buf, cases[i].text);
        char *arg = buf;
        for (size_t t = 0;; ++t) {
            char *tok = strtok(arg, cases[i].delims);
            /* Only the first call passes the buffer; a null pointer makes later calls go on from
               the saved position. */
            arg = 0;
            if (!cases[i].tokens[t]) {
                CHECK(tok == 0);
                CHECK(strtok(0, cases[i].delims) == 0); /* stays at the end */
                break;
            }
            CHECK_STR(tok, cases[i].tokens[t]);
            CHECK(tok >= buf && tok < buf + sizeof buf);
        }
    }
    /* the delimiters may change between calls; the string is cut in place */
    char buf[] = "key=value;next";
    CHECK_STR(strtok(buf, "="), "key");
    CHECK_STR(strtok(0, ";"), "value");
    CHECK_STR(strtok(0, ";"), "next");
    /* Both used delimiters have become zero bytes: 3 + 1 + 5 + 1 + 4 characters and the final
       terminator make 15. */
    CHECK(memcmp(buf, "key\0value\0next", 15) == 0);
}

/* Two threads take turns: each call of one runs between two of the other. */
static HEV turn_main, turn_worker;
static char worker_text[] = "one two three";
static const char *worker_got[4];

static void worker(void *arg) {
    (void)arg;
    char *s = worker_text;
    for (int i = 0; i < 4; ++i) {
        DosWaitEventSem(turn_worker, SEM_INDEFINITE_WAIT);
        uint32_t posts;
        /* The reset comes before the post to turn_main; done after it, it could wipe out the main
           thread's next post and leave both sides waiting. */
        DosResetEventSem(turn_worker, &posts);
        worker_got[i] = strtok(s, " ");
        s = 0;
        DosPostEventSem(turn_main);
    }
}

static void two_threads(void) {
    CHECK_EQ(DosCreateEventSem(0, &turn_main, 0, 0), 0);
    CHECK_EQ(DosCreateEventSem(0, &turn_worker, 0, 0), 0);
    int tid = _beginthread(worker, 0, 65536, 0);
    CHECK(tid > 0);
    if (tid <= 0) return;
    char text[] = "1,2,3";
    static const char *const want_main[4] = {"1", "2", "3", 0};
    char *s = text;
    /* The main thread moves first, and both loops make four calls, the last expecting null. The
       counts must stay equal, or one side waits forever for a turn. */
    for (int i = 0; i < 4; ++i) {
        const char *got = strtok(s, ",");
        s = 0;
        CHECK(want_main[i] ? got && strcmp(got, want_main[i]) == 0 : got == 0);
        DosPostEventSem(turn_worker);
        DosWaitEventSem(turn_main, SEM_INDEFINITE_WAIT);
        uint32_t posts;
        DosResetEventSem(turn_main, &posts);
    }
    ZhWaitThread((uint32_t)tid);
    CHECK_STR(worker_got[0], "one");
    CHECK_STR(worker_got[1], "two");
    CHECK_STR(worker_got[2], "three");
    CHECK(worker_got[3] == 0);
    DosCloseEventSem(turn_main);
    DosCloseEventSem(turn_worker);
}

int main(void) {
    tokenise();
    two_threads();
    return TEST_DONE();
}
