/* bench_threads.h - start N threads on one function and wait for them, with
 * this library's _beginthread or with POSIX threads under glibc; and the
 * user heap that the heap benchmarks share (malloc under glibc). */
#ifndef BENCH_THREADS_H
#define BENCH_THREADS_H
#include <stdlib.h>

#ifdef _ZEPDEFS_H
#include <time.h>
#include <umalloc.h>

typedef struct { void (*fn)(unsigned); unsigned index; volatile int *done; } bench_start;

static void bench_trampoline(void *arg) {
    bench_start *s = arg;
    s->fn(s->index);
    __atomic_add_fetch(s->done, 1, __ATOMIC_SEQ_CST);
}

static void bench_run_threads(unsigned n, void (*fn)(unsigned)) {
    static bench_start starts[64];
    static volatile int done;
    done = 0;
    for (unsigned i = 0; i < n; ++i) {
        starts[i].fn = fn;
        starts[i].index = i;
        starts[i].done = &done;
        if (_beginthread(bench_trampoline, NULL, 1 << 20, &starts[i]) < 0) exit(2);
    }
    /* wait asleep, a millisecond at a time, leaving every processor to the workers */
    while (__atomic_load_n(&done, __ATOMIC_SEQ_CST) < (int)n) {
        struct timespec ms = {0, 1000000};
        nanosleep(&ms, NULL);
    }
}

/* one user heap over a large static arena, on the exact path */
static Heap_t bench_heap;
static void bench_heap_create(void) {
    static char arena[64 << 20] __attribute__((aligned(16)));
    bench_heap = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    if (!bench_heap) exit(3);
}
#define bench_heap_malloc(n) _umalloc(bench_heap, (n))
#else
#include <pthread.h>

static void (*bench_fn)(unsigned);
static void *bench_trampoline(void *arg) {
    bench_fn((unsigned)(unsigned long)arg);
    return NULL;
}

static void bench_run_threads(unsigned n, void (*fn)(unsigned)) {
    pthread_t t[64];
    bench_fn = fn;
    for (unsigned i = 0; i < n; ++i)
        if (pthread_create(&t[i], NULL, bench_trampoline, (void *)(unsigned long)i) != 0) exit(2);
    for (unsigned i = 0; i < n; ++i) pthread_join(t[i], NULL);
}

static void bench_heap_create(void) {}
#define bench_heap_malloc(n) malloc(n)
#endif
#endif
