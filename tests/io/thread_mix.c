/* Threads opening, writing, flushing and closing streams at once, disk and
 * memory files, while others flush every stream and write to a shared one:
 * nothing deadlocks, every file gets exactly its own data. */
#include <stdio.h>
#include <stdlib.h>
#include "harness.h"
#include "io_util.h"

/* Each worker alternates between a disk file and a memory file of its own, writes the same lines
   there and to the shared stream, then reads its own file back. Meanwhile the workers and main
   keep flushing all open streams. Workers report through the atomic counters failures and
   finished, and main closes and checks the shared file only once finished reaches THREADS, so a
   deadlock would show as a hang. */
#define THREADS 6
#define ROUNDS 60

static FILE *shared;
static volatile int finished;
static volatile int failures;

static void name_of(char *buf, int t, int memory) {
    strcpy(buf, memory ? "mix_mem_" : "mix_disk_");
    size_t n = strlen(buf);
    buf[n] = (char)('0' + t);
    buf[n + 1] = 0;
}

static void worker(void *arg) {
    /* The thread number travels in the pointer value itself, since main's loop variable changes
       while threads start. */
    int t = (int)(long)arg;
    char name[32], line[64];
    for (int r = 0; r < ROUNDS; ++r) {
        int memory = r % 2;
        name_of(name, t, memory);
        FILE *f = fopen(name, memory ? "w+, type=memory" : "w+");
        if (!f) { __atomic_add_fetch(&failures, 1, __ATOMIC_SEQ_CST); continue; }
        for (int i = 0; i < 50; ++i) {
            line[0] = (char)('a' + t);
            line[1] = (char)('0' + i % 10);
            line[2] = '\n';
            line[3] = 0;
            fputs(line, f);
            if (i % 10 == 0) fflush(NULL);
            fputs(line, shared);
        }
        /* A stream that was writing needs a positioning call before it may read. */
        rewind(f);
        int count = 0;
        while (fgets(line, sizeof line, f))
            if (line[0] == 'a' + t && line[2] == '\n') ++count;
        if (count != 50) __atomic_add_fetch(&failures, 1, __ATOMIC_SEQ_CST);
        if (fclose(f) != 0) __atomic_add_fetch(&failures, 1, __ATOMIC_SEQ_CST);
    }
    __atomic_add_fetch(&finished, 1, __ATOMIC_SEQ_CST);
}

int main(void) {
    shared = fopen("mix_shared.tmp", "w");
    for (int t = 0; t < THREADS; ++t) CHECK(_beginthread(worker, 0, 65536, (void *)(long)t) > 0);
    while (__atomic_load_n(&finished, __ATOMIC_SEQ_CST) < THREADS) {
        _flushall();
        DosSleep(1);
    }
    CHECK_EQ(failures, 0);
    CHECK_EQ(fclose(shared), 0);
    FILE *f = fopen("mix_shared.tmp", "r");
    char line[64];
    long lines = 0, bad = 0;
    while (fgets(line, sizeof line, f)) {
        ++lines;
        /* The order across threads is unpredictable, so only the shape is checked: "a0\n" has
           three characters, and two lines run together would fail. */
        if (strlen(line) != 3 || line[2] != '\n') ++bad;
    }
    fclose(f);
    CHECK_EQ(lines, THREADS * ROUNDS * 50);
    CHECK_EQ(bad, 0);
    drop_file("mix_shared.tmp");
    for (int t = 0; t < THREADS; ++t) {
        char name[32];
        name_of(name, t, 0);
        drop_file(name);
    }
    return TEST_DONE();
}
