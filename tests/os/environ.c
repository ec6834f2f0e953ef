/* The environment vector: getenv, _putenv, _environ and the bookkeeping in
 * the per-process record (count at offset 36, size at 40, vector at 44).
 *
 * The program runs three times in one process image: first in the
 * environment the test runner gives it, then re-executed with exactly 16
 * strings, then with none, so that the vector's start-up capacity and its
 * growth at 16, 32 and 48 entries are seen from known counts.  argv[2]
 * carries the number of checks passed so far. */
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

struct EnvRecord {          /* the environment part of the per-process record */
    int32_t count;
    int32_t size;
    char **vector;
};

static struct EnvRecord *env_record(void) {
    return (struct EnvRecord *)((char *)_PGLOBAL_PTR + 36);
}

static unsigned groups_of_16(unsigned n) { return (n + 15) / 16 * 16; }

/* The vector agrees with the record: entries, total size, capacity. */
static void check_vector(void) {
    struct EnvRecord *r = env_record();
    unsigned n = 0, size = 0;
    while (_environ[n]) size += (unsigned)strlen(_environ[n++]) + 1;
    CHECK(r->vector == _environ);
    CHECK_EQ(r->count, n);
    CHECK_EQ(r->size, size);
    CHECK_EQ(_msize(_environ), (groups_of_16(n) + 1) * sizeof(char *));
}

static unsigned count_named(const char *prefix) {
    unsigned n = 0;
    for (char **e = _environ; *e; ++e)
        if (strncmp(*e, prefix, strlen(prefix)) == 0) ++n;
    return n;
}

/* Names compare whole and case-sensitively: ZT_PATH is neither ZT_PATHX
 * nor zt_path, nor a prefix or extension of either. */
static void check_lookups(void) {
    static const struct { const char *name, *value; } cases[] = {
        {"ZT_PATHX", "block"}, {"zt_path", "lower"}, {"ZT_PATH", 0},
        {"ZT_PAT", 0},         {"ZT_PATHXY", 0},     {"zt_PATH", 0},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const char *v = getenv(cases[i].name);
        if (cases[i].value) CHECK_STR(v, cases[i].value);
        else CHECK(v == 0);
    }
}

/* Add 49 entries: at least three growths whatever the start, each time
 * the count is at a multiple of 16, with _environ following the vector. */
static void check_growth(void) {
    static char names[49][12];
    for (unsigned i = 0; i < 49; ++i) {
        unsigned before = (unsigned)env_record()->count;
        names[i][0] = 'Z'; names[i][1] = 'G';
        names[i][2] = (char)('0' + i / 10); names[i][3] = (char)('0' + i % 10);
        strcpy(names[i] + 4, "=v");
        CHECK_EQ(_putenv(names[i]), 0);
        CHECK(_environ[before] == names[i]);
        CHECK(_environ[before + 1] == 0);
        check_vector();
    }
    CHECK_STR(getenv("ZG00"), "v");
    CHECK_STR(getenv("ZG48"), "v");
}

/* A request on a lock whose event the host refuses fails with errno 60 and
 * the host's code, and leaves the vector alone. */
static void check_lock_failure(void) {
    struct { volatile int16_t count; uint16_t claim; uint32_t event; } *lock =
        (void *)((char *)_PGLOBAL_PTR + 108);
    uint32_t event = lock->event;
    int32_t count = env_record()->count;
    lock->count = 0;            /* held by someone, so the request waits */
    lock->event = 0;            /* on an event the host never made */
    errno = 0;
    CHECK(getenv("ZT_PATHX") == 0);
    CHECK_EQ(errno, 60);
    CHECK_EQ(*__doserrno(), ERROR_INVALID_HANDLE);
    errno = 0;
    *__doserrno() = 0;
    CHECK_EQ(_putenv("ZT_LOCK=1"), -1);
    CHECK_EQ(errno, 60);
    CHECK_EQ(*__doserrno(), ERROR_INVALID_HANDLE);
    lock->event = event;
    lock->count = -1;
    CHECK_EQ(env_record()->count, count);
    CHECK(getenv("ZT_LOCK") == 0);
}

static void check_updates(void) {
    static char path[] = "ZT_PATH=upper", empty[] = "ZT_PATHX=";
    static char a1[] = "ZT_A=1", a2[] = "ZT_A=2";
    static char bare[] = "ZT_BARE", bare_set[] = "ZT_BARE=set";

    CHECK(getenv(0) == 0);
    CHECK_EQ(_putenv(0), -1);

    /* A new name beside a longer one adds an entry, it replaces nothing. */
    unsigned n = (unsigned)env_record()->count;
    CHECK_EQ(_putenv(path), 0);
    CHECK_EQ(env_record()->count, n + 1);
    CHECK_STR(getenv("ZT_PATH"), "upper");
    CHECK_STR(getenv("ZT_PATHX"), "block");

    /* A=1 then A=2: one entry, the caller's second string itself. */
    CHECK_EQ(_putenv(a1), 0);
    CHECK_EQ(_putenv(a2), 0);
    CHECK_EQ(count_named("ZT_A="), 1);
    CHECK(getenv("ZT_A") == a2 + 5);
    CHECK_STR(getenv("ZT_A"), "2");

    /* A bare name is stored, but getenv needs the "=". */
    n = (unsigned)env_record()->count;
    CHECK_EQ(_putenv(bare), 0);
    CHECK(_environ[n] == bare);
    CHECK(getenv("ZT_BARE") == 0);
    CHECK_EQ(_putenv(bare_set), 0);          /* replaces the bare entry */
    CHECK_EQ(env_record()->count, n + 1);
    CHECK_STR(getenv("ZT_BARE"), "set");

    /* An empty value is a value. */
    CHECK_EQ(_putenv(empty), 0);
    CHECK_STR(getenv("ZT_PATHX"), "");
    check_vector();
}

static void run_next(const char *stage, char **envp) {
    static char passed[16];
    th_num(th_passed, passed);
    char *argv[] = {"environ", (char *)stage, passed, 0};
    /* execve(2) of this program: replaces the process image on success. */
    long rc;
    __asm__ volatile("int $0x80" : "=a"(rc) : "a"(11), "b"("/proc/self/exe"), "c"(argv), "d"(envp) : "memory");
    CHECK_EQ(rc, 0);
}

int main(int argc, char **argv) {
    const char *stage = argc > 1 ? argv[1] : "runner";
    for (const char *d = argc > 2 ? argv[2] : ""; *d; ++d) th_passed = th_passed * 10 + (*d - '0');
    check_vector();

    if (strcmp(stage, "runner") == 0) {
        static char pathx[] = "ZT_PATHX=block", lower[] = "zt_path=lower";
        CHECK_EQ(_putenv(pathx), 0);
        CHECK_EQ(_putenv(lower), 0);
        check_lookups();
        check_updates();
        check_lock_failure();
        check_growth();
        if (th_failed == 0) {
            /* 16 strings, two of them the lookup fixtures; a "TZ" and a
               "COMSPEC" of its own keep the host from adding its entries. */
            static char *env16[17] = {"ZT_PATHX=block", "zt_path=lower", "TZ=UTC0", "COMSPEC=C:\\zepcmd"};
            static char fill[12][8];
            for (int i = 0; i < 12; ++i) {
                memcpy(fill[i], "ZF", 2);
                fill[i][2] = (char)('a' + i);
                strcpy(fill[i] + 3, "=x");
                env16[4 + i] = fill[i];
            }
            run_next("block16", env16);
        }
    } else if (strcmp(stage, "block16") == 0) {
        CHECK_EQ(env_record()->count, 16);      /* exactly full: 17 slots */
        check_lookups();                        /* entries from the host's block */
        check_growth();                         /* grows at 16, 32, 48 and 64 */
        if (th_failed == 0) {
            static char *none[1] = {0};
            run_next("empty", none);
        }
    } else {
        CHECK_EQ(env_record()->count, 0);       /* a vector of the terminator only */
        CHECK(_environ[0] == 0);
        CHECK(getenv("PATH") == 0);
        check_growth();                         /* grows at 0, 16, 32 and 48 */
    }
    return TEST_DONE();
}
