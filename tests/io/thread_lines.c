/* Eight threads write 10,000 lines each to one stream with fputs, fwrite
 * and puts; every line must arrive whole. */
#include <stdio.h>
#include <stdlib.h>
#include <io.h>
#include "harness.h"
#include "io_util.h"

/* main runs three rounds over lines.tmp: a text stream, a binary stream, and stdout reopened onto
   the file. In each round the writer threads share one stream and add themselves to done_count,
   which main polls before it closes or flushes. check_file then rebuilds each expected line with
   make_line, so a torn, lost or out-of-turn line shows up as a mismatch. */
#define THREADS 8
#define LINES 10000

static FILE *shared;
static int use_puts;
static volatile int done_count;

/* "T<t> L<nnnnn> <filler>\n": the filler length varies with the line. */
static int make_line(char *buf, int t, int i) {
    int n = 0;
    buf[n++] = 'T';
    buf[n++] = (char)('0' + t);
    buf[n++] = ' ';
    for (int d = 10000; d > 0; d /= 10) buf[n++] = (char)('0' + (i / d) % 10);
    buf[n++] = ' ';
    /* Between 10 and 59 letters: i = 9, t = 3 gives 10 + 66 % 50 = 26. The longest line is 69
       characters plus the zero, which fits the callers' 96 bytes. */
    int fill = 10 + (i * 7 + t) % 50;
    for (int k = 0; k < fill; ++k) buf[n++] = (char)('a' + (t + k) % 26);
    buf[n++] = '\n';
    buf[n] = 0;
    return n;
}

static void writer(void *arg) {
    int t = (int)(long)arg;
    char line[96];
    for (int i = 0; i < LINES; ++i) {
        int n = make_line(line, t, i);
        if (use_puts) {
            /* puts adds a line feed itself, so the one from make_line is cut off. */
            line[n - 1] = 0;
            puts(line);
        } else if (i % 2 == 0) {
            fputs(line, shared);
        } else {
            fwrite(line, 1, (size_t)n, shared);
        }
    }
    __atomic_add_fetch(&done_count, 1, __ATOMIC_SEQ_CST);
}

static void check_file(const char *name) {
    FILE *f = fopen(name, "r");
    CHECK(f != NULL);
    if (!f) return;
    int next[THREADS] = {0};
    char got[128], want[96];
    long lines = 0, bad = 0;
    while (fgets(got, sizeof got, f)) {
        int t = got[0] == 'T' ? got[1] - '0' : -1;
        if (t < 0 || t >= THREADS) { ++bad; continue; }
        /* Threads interleave freely, but one thread's lines must keep their order, so each has its
           own counter. */
        make_line(want, t, next[t]++);
        if (strcmp(got, want) != 0) ++bad;
        ++lines;
    }
    fclose(f);
    CHECK_EQ(bad, 0);
    CHECK_EQ(lines, THREADS * LINES);
    for (int t = 0; t < THREADS; ++t) CHECK_EQ(next[t], LINES);
}

int main(void) {
    int console = _dup(1);   /* the harness writes to handle 1 */
    const char *modes[] = {"w", "wb", "w"};
    for (int m = 0; m < 3; ++m) {
        use_puts = m == 2;
        shared = use_puts ? freopen("lines.tmp", modes[m], stdout) : fopen("lines.tmp", modes[m]);
        CHECK(shared != NULL);
        done_count = 0;
        for (int t = 0; t < THREADS; ++t) CHECK(_beginthread(writer, 0, 65536, (void *)(long)t) > 0);
        while (__atomic_load_n(&done_count, __ATOMIC_SEQ_CST) < THREADS) DosSleep(1);
        /* The flush must precede the _dup2, or lines still buffered would go to the console. */
        int closed = use_puts ? fflush(shared) : fclose(shared);
        if (use_puts) _dup2(console, 1);
        CHECK_EQ(closed, 0);
        check_file("lines.tmp");
    }
    drop_file("lines.tmp");
    return TEST_DONE();
}
