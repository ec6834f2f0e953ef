/* The host layer as the library relies on it: memory, tiling, event
 * semaphores, threads' identifiers, system values, code pages, paths. */
#include <string.h>
#include "harness.h"
#include "zephost.h"

/* Calls the host services directly and checks return codes, outputs and side effects; each test
   that main runs sets up what it needs. test_events and test_threads also start threads that
   report through globals: waiter counts into g_woken, and record_tid fills g_child_tid and
   g_stack_ok. The starting thread calls ZhWaitThread before it reads the final values, so that the
   writes are done by then. */
static void test_memory(void) {
    void *p;
    /* Without PAG_COMMIT the pages cannot be used yet, so DosSetMem must commit them before the
       memset. The 10000 bytes span three 4096-byte pages, of which the 8192 commits two. */
    CHECK_EQ(DosAllocMem(&p, 10000, PAG_READ | PAG_WRITE), 0);   /* reserved only */
    CHECK_EQ(DosSetMem(p, 8192, PAG_COMMIT | PAG_READ | PAG_WRITE), 0);
    memset(p, 0xAB, 8192);
    CHECK_EQ(((unsigned char *)p)[8191], 0xAB);
    CHECK_EQ(DosSetMem(p, 4096, PAG_DECOMMIT), 0);
    CHECK_EQ(DosSetMem(p, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), 0);
    CHECK_EQ(((unsigned char *)p)[0], 0);                          /* decommitted pages come back zero */
    CHECK_EQ(((unsigned char *)p)[4096], 0xAB);                    /* neighbours keep their contents */
    CHECK(DosSetMem((char *)p + 65536, 4096, PAG_COMMIT | PAG_READ) != 0); /* outside the object */
    CHECK(DosFreeMem((char *)p + 4096) != 0);                      /* not the object's base */
    CHECK_EQ(DosFreeMem(p), 0);
    CHECK(DosFreeMem(p) != 0);                                     /* already freed */
    CHECK(DosAllocMem(&p, 0, PAG_COMMIT | PAG_READ) != 0);
    CHECK(DosAllocMem(&p, 4096, PAG_COMMIT) != 0);                 /* no access requested */
}

static void test_tiles(void) {
    void *p;
    CHECK_EQ(DosAllocMem(&p, 200000, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_TILE), 0);
    uint32_t flat = (uint32_t)(uintptr_t)p;
    /* Tiled addresses must be reachable through 16-bit selectors: 8192 selectors of 64 KiB each
       cover 512 MiB, so the whole object has to end within that. */
    CHECK(flat + 200000 <= (512u << 20));
    uint32_t sel, back;
    /* 70000 is more than 65536, so this address lies in a later 64 KiB tile than the base; the low
       16 bits stay the offset within the tile. */
    CHECK_EQ(DosFlatToSel(flat + 70000, &sel), 0);
    CHECK_EQ(sel & 0xFFFF, (flat + 70000) & 0xFFFF);
    CHECK_EQ(DosSelToFlat(sel, &back), 0);
    CHECK_EQ(back, flat + 70000);
    CHECK(DosFlatToSel(0x20000000u, &sel) != 0);                   /* at 512 MiB and above */
    CHECK_EQ(DosFreeMem(p), 0);
}

static HEV g_event;
static volatile int g_woken;

static void waiter(uint32_t arg) {
    (void)arg;
    /* Several waiters may wake at once, so the count is atomic; a failed wait is left out and
       shows up as a total below 4. */
    if (DosWaitEventSem(g_event, SEM_INDEFINITE_WAIT) == 0) __atomic_add_fetch(&g_woken, 1, __ATOMIC_SEQ_CST);
}

static void test_events(void) {
    HEV h;
    uint32_t posts;
    CHECK_EQ(DosCreateEventSem(0, &h, 0, 0), 0);
    CHECK_EQ(DosWaitEventSem(h, 20), ERROR_TIMEOUT);
    CHECK_EQ(DosWaitEventSem(h, 0), ERROR_TIMEOUT);
    CHECK_EQ(DosResetEventSem(h, &posts), ERROR_ALREADY_RESET);
    CHECK_EQ(DosPostEventSem(h), 0);
    CHECK_EQ(DosPostEventSem(h), ERROR_ALREADY_POSTED);
    CHECK_EQ(DosWaitEventSem(h, 0), 0);                            /* stays posted */
    CHECK_EQ(DosResetEventSem(h, &posts), 0);
    /* The second post was answered with ERROR_ALREADY_POSTED but still counted, so the reset
       reports 2. */
    CHECK_EQ(posts, 2);
    CHECK_EQ(DosCloseEventSem(h), 0);
    CHECK_EQ(DosPostEventSem(h), ERROR_INVALID_HANDLE);            /* closed handle */
    HEV h2;
    CHECK_EQ(DosCreateEventSem(0, &h2, 0, 0), 0);
    CHECK(h2 != h);                                                /* a reused slot gets a new handle */
    CHECK_EQ(DosWaitEventSem(h, 0), ERROR_INVALID_HANDLE);
    DosCloseEventSem(h2);

    /* A post wakes every waiter. */
    CHECK_EQ(DosCreateEventSem(0, &g_event, 0, 0), 0);
    uint32_t tids[4];
    for (int i = 0; i < 4; ++i) CHECK_EQ(DosCreateThread(&tids[i], waiter, 0, 0, 65536), 0);
    /* Gives the waiters time to block, so the zero check below can catch one that gets through
       early. A thread that starts late still passes, as the event stays posted. */
    DosSleep(50);
    CHECK_EQ(g_woken, 0);
    CHECK_EQ(DosPostEventSem(g_event), 0);
    for (int i = 0; i < 4; ++i) ZhWaitThread(tids[i]);
    CHECK_EQ(g_woken, 4);
    DosCloseEventSem(g_event);
}

static uint32_t g_child_tid;
static volatile int g_stack_ok;
static void record_tid(uint32_t arg) {
    (void)arg;
    HostThreadInfo *tib;
    DosGetInfoBlocks(&tib, 0);
    char local;                                    /* the block names this thread's own stack */
    /* Stacks grow downwards, so stack_limit is the low end and stack_base the high end. */
    g_stack_ok = (char *)tib->stack_limit < &local && &local < (char *)tib->stack_base;
    g_child_tid = *ZhThreadIdWord();
}

static void test_threads(void) {
    HostThreadInfo *tib;
    HostProcessInfo *pib;
    CHECK_EQ(DosGetInfoBlocks(&tib, &pib), 0);
    CHECK_EQ(tib->sys->tid, 1);
    CHECK(pib->pid != 0);
    CHECK(pib->environment != 0);
    uint32_t tid;
    CHECK_EQ(DosCreateThread(&tid, record_tid, 0, 0, 65536), 0);
    ZhWaitThread(tid);
    CHECK_EQ(g_child_tid, tid);
    CHECK_EQ(g_stack_ok, 1);
    CHECK(tid >= 2);
    uint32_t again;                                                /* the lowest free identifier is reused */
    CHECK_EQ(DosCreateThread(&again, record_tid, 0, 0, 65536), 0);
    ZhWaitThread(again);
    /* Compare before the next call, which is given &tid and may overwrite it. */
    CHECK_EQ(again, tid);
    CHECK(DosCreateThread(&tid, record_tid, 0, 0, 0x40000000u) != 0);  /* stack the host refuses */
}

static void test_system(void) {
    uint32_t v[5];
    /* The range is inclusive and fills one 32-bit word per value, five here, from the major
       version in v[0] to the time in v[4]. The 8 bytes offered further down would hold only two. */
    CHECK_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_TIME_LOW, v, sizeof v), 0);
    CHECK(v[0] >= 20);
    CHECK(v[4] > 1700000000u);                                     /* seconds since 1970 */
    CHECK(DosQuerySysInfo(QSV_TIME_LOW, QSV_VERSION_MAJOR, v, sizeof v) != 0);
    CHECK_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_TIME_LOW, v, 8), ERROR_BUFFER_OVERFLOW);
    uint32_t ms1, ms2;
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms1, 4);
    DosSleep(30);
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms2, 4);
    /* Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x0000000E gives
       30. The lower bound of 25 leaves slack for a coarse clock. */
    CHECK(ms2 - ms1 >= 25 && ms2 - ms1 < 1000);
    HostDateTime dt;
    CHECK_EQ(DosGetDateTime(&dt), 0);
    CHECK(dt.year >= 2024 && dt.month >= 1 && dt.month <= 12);
}

static void test_code_pages(void) {
    uint32_t cps[4], cb;
    CHECK_EQ(DosQueryCp(sizeof cps, cps, &cb), 0);
    CHECK_EQ(cps[0], 850);                                         /* the default */
    char dbcs[16];
    HostCountryCode cc = {0, 0};
    CHECK_EQ(DosQueryDBCSEnv(sizeof dbcs, &cc, dbcs), 0);
    CHECK_EQ(dbcs[0], 0);                                          /* 850 has no lead bytes */
    cc.codepage = 932;
    CHECK_EQ(DosQueryDBCSEnv(sizeof dbcs, &cc, dbcs), 0);
    static const unsigned char want[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    /* memcmp compares unsigned bytes; dbcs is plain char, where a value such as 0x81 may be
       negative. */
    CHECK(memcmp(dbcs, want, sizeof want) == 0);
}

/* The case-insensitive rows need /usr/lib and /usr/bin to exist on the machine, since the real
   spelling is taken from there. */
static void test_paths(void) {
    static const struct { const char *in, *out; } cases[] = {
        {"/usr/lib", "/usr/lib"},
        {"C:\\usr\\lib", "/usr/lib"},
        {"c:/usr/lib", "/usr/lib"},
        {"C:\\USR\\LIB", "/usr/lib"},                              /* case-insensitive fallback */
        {"\\USR\\bin", "/usr/bin"},
        {"sub\\file.txt", "sub/file.txt"},                         /* relative stays relative */
        {"/no/such/DIR", "/no/such/DIR"},                          /* nothing to match: unchanged */
    };
    char out[260];
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        CHECK_EQ(ZhMapPath(cases[i].in, out, sizeof out), 0);
        CHECK_STR(out, cases[i].out);
    }
    CHECK_EQ(ZhMapPath("Q:\\x", out, sizeof out), ERROR_INVALID_NAME); /* unmapped drive */
    CHECK_EQ(ZhMapPath("/usr/lib", out, 5), ERROR_FILENAME_EXCED_RANGE);
}

int main(void) {
    test_memory();
    test_tiles();
    test_events();
    test_threads();
    test_system();
    test_code_pages();
    test_paths();
    return TEST_DONE();
}
