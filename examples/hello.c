/* hello.c - what the runtime does so far: a runtime message fetched from
 * the message file, a heap round trip, a thread, character classes,
 * sorting, a signal handler, and the exit code.  (Output goes through the
 * host's write service until the library's streams exist.) */
#include <ctype.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include "zephost.h"

static void say(const char *s) {
    uint32_t n;
    DosWrite(1, s, (uint32_t)strlen(s), &n);
}

static volatile int thread_done;
static void worker(void *arg) {
    say((const char *)arg);
    thread_done = 1;
}

static int by_char(const void *a, const void *b) {
    return *(const char *)a - *(const char *)b;
}

static void on_signal(int sig) {
    say(sig == SIGINT ? "interrupt signal handled\n" : "unexpected signal\n");
}

int main(void) {
    say("zepcrt says: ");
    say(strerror(ENOMEM));              /* the text of errno 13, from VRTA.MSG */
    say("\n");

    char *block = malloc(64);
    strcpy(block, "heap round trip ok\n");
    block = realloc(block, 4096);
    say(block);
    free(block);

    _beginthread(worker, 0, 65536, "hello from a second thread\n");
    while (!thread_done) DosSleep(1);

    char word[] = "runtime";
    qsort(word, strlen(word), 1, by_char);
    for (char *p = word; *p; ++p) *p = (char)toupper(*p);
    say("sorted and upper-cased: ");
    say(word);
    say("\n");

    signal(SIGINT, on_signal);
    raise(SIGINT);
    return 7;                           /* the exit code the example ends with */
}
