/* A shared heap used by two processes at once: the creator places it in a
 * named shared memory object, a second process opens the object and the
 * heap (_uopen), and both allocate and free in it under the heap's shared
 * semaphore, each freeing blocks the other allocated.  Afterwards the heap
 * checks clean and its counts add up. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"
#include "zephost.h"

enum { RING = 256, ROUNDS = 40000, OBJECT = 4 << 20, CONTROL = 4096 };

typedef struct {
    unsigned char *volatile ring[RING];
    volatile int bad;
} Control;

static void name_of(char *out, unsigned pid) {
    strcpy(out, "ZEPHEAPTEST");
    char digits[12];
    int n = 0;
    do { digits[n++] = (char)('0' + pid % 10); pid /= 10; } while (pid);
    char *p = out + strlen(out);
    while (n) *p++ = digits[--n];
    *p = 0;
}

/* Each round allocates a block, fills it with one byte, swaps it into a
 * random ring slot and frees what was there after checking its fill. */
static void work(Heap_t h, Control *c, unsigned seed) {
    unsigned state = seed;
    for (int i = 0; i < ROUNDS; ++i) {
        state = state * 1664525u + 1013904223u;
        unsigned size = 1 + (state >> 8) % 600;
        unsigned char *p = _umalloc(h, size);
        if (!p) { c->bad++; continue; }
        memset(p, (int)(size & 0xFF), size);
        unsigned char *old = __atomic_exchange_n(&c->ring[(state >> 20) % RING], p, __ATOMIC_ACQ_REL);
        if (old) {
            size_t n = _msize(old);
            if (n == 0 || old[0] != (unsigned char)(n & 0xFF) || old[n - 1] != (unsigned char)(n & 0xFF)) c->bad++;
            free(old);
        }
    }
}

static int child(const char *name) {
    char *object;
    if (DosGetNamedSharedMem((void **)&object, name, PAG_READ | PAG_WRITE) != 0) return 2;
    Control *c = (Control *)object;
    Heap_t h = (Heap_t)(object + CONTROL);
    if (_uopen(h) != 0) return 3;
    work(h, c, 777u);
    if (_uclose(h) != 0) return 4;
    DosFreeSharedMem(object);
    return 0;
}

int main(int argc, char **argv) {
    if (argc > 2 && strcmp(argv[1], "child") == 0) return child(argv[2]);
    HostThreadInfo *tib;
    HostProcessInfo *pib;
    DosGetInfoBlocks(&tib, &pib);
    char name[32];
    name_of(name, pib->pid);
    char *object;
    CHECK_EQ(DosAllocSharedMem((void **)&object, name, OBJECT, PAG_READ | PAG_WRITE), 0);
    Control *c = (Control *)object;
    memset(c, 0, sizeof *c);
    Heap_t h = _ucreate(object + CONTROL, OBJECT - CONTROL, 1, _HEAP_REGULAR | _HEAP_SHARED, NULL, NULL);
    CHECK(h == (Heap_t)(object + CONTROL));
    CHECK_EQ(HV(h)->shared, 1);

    /* the child: this program again, told the object's name */
    char args[128];
    size_t n = strlen(argv[0]);
    memcpy(args, argv[0], n + 1);
    strcpy(args + n + 1, "child ");
    strcat(args + n + 1, name);
    args[n + 1 + strlen(args + n + 1) + 1] = 0;
    RESULTCODES res;
    char fail[64];
    CHECK_EQ(DosExecPgm(fail, sizeof fail, EXEC_ASYNCRESULT, args, NULL, &res, argv[0]), 0);
    unsigned pid = res.codeTerminate;
    work(h, c, 12345u);
    uint32_t ended;
    CHECK_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &ended, pid), 0);
    CHECK_EQ(res.codeTerminate, 0);
    CHECK_EQ(res.codeResult, 0);
    CHECK_EQ(c->bad, 0);

    for (int i = 0; i < RING; ++i) free(c->ring[i]);
    CHECK_EQ(_uheapchk(h), _HEAPOK);
    _HEAPSTATS s;
    CHECK_EQ(_ustats(h, &s), 0);
    CHECK_EQ(s.shared, 1);
    CHECK_EQ(s.allocs, 2 * ROUNDS);
    CHECK_EQ(s.frees, 2 * ROUNDS);
    CHECK_EQ(s.in_use, 0);
    CHECK_EQ(HV(h)->lock.count, -1);
    CHECK_EQ(_udestroy(h, 0), 0);
    CHECK_EQ(DosFreeSharedMem(object), 0);
    return TEST_DONE();
}
