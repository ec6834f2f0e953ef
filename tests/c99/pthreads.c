/* POSIX threads over the library's threads: results through join, a
 * counter kept by a mutex under contention, recursive and error-checking
 * mutexes, trylock, a producer and consumers on a condition variable, a
 * timed wait that times out, pthread_once from several threads, keys with
 * destructors, detached threads, the errors of join and detach, and
 * semaphores handing out a fixed number of tokens. */
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include "harness.h"

/* Runs small groups of threads against shared counters, a queue, a key and a semaphore, and checks
   the totals once the threads have been joined. Numbers travel to and from threads packed into the
   void pointer argument and result, so nothing needs allocating for them. Shared state sits in
   file-level variables that start at zero and are not reset, so each test function is written to
   run once per process. Where a thread cannot be joined because it is detached, the main thread
   polls a flag instead. */
enum { kThreads = 8, kRounds = 20000 };

static pthread_mutex_t counter_lock = PTHREAD_MUTEX_INITIALIZER;
static long counter;

static void *add_many(void *arg)
{
    for (int i = 0; i < kRounds; ++i) {
        pthread_mutex_lock(&counter_lock);
        long v = counter;
        /* Yields while the lock is held and between the read and the write, in rounds 0, 256, 512
           and so on. Without a working mutex another thread would read the same old value here and
           one increment would vanish. */
        if ((i & 255) == 0) sched_yield();      /* widen the window a lost update needs */
        counter = v + 1;
        pthread_mutex_unlock(&counter_lock);
    }
    return (void *)((long)arg * 10);
}

static void threads_and_mutex(void)
{
    pthread_t t[kThreads];
    for (long i = 0; i < kThreads; ++i) CHECK_EQ(pthread_create(&t[i], NULL, add_many, (void *)i), 0);
    /* before the join: a joined thread's identifier may be given again */
    CHECK(!pthread_equal(pthread_self(), t[0]));
    for (long i = 0; i < kThreads; ++i) {
        void *r = NULL;
        CHECK_EQ(pthread_join(t[i], &r), 0);
        CHECK_EQ((long)r, i * 10);
    }
    /* 8 threads of 20000 rounds give 160000; a single lost update makes the sum smaller. */
    CHECK_EQ(counter, (long)kThreads * kRounds);
    CHECK(pthread_equal(pthread_self(), pthread_self()));
}

static void mutex_kinds(void)
{
    pthread_mutexattr_t a;
    pthread_mutex_t m;
    pthread_mutexattr_init(&a);
    CHECK_EQ(pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE), 0);
    pthread_mutex_init(&m, &a);
    CHECK_EQ(pthread_mutex_lock(&m), 0);
    CHECK_EQ(pthread_mutex_lock(&m), 0);
    /* A successful trylock by the owner also adds a level, so the depth is now 3. Two unlocks
       leave 1, which is why destroy answers EBUSY, and the third unlock frees the mutex. */
    CHECK_EQ(pthread_mutex_trylock(&m), 0);
    CHECK_EQ(pthread_mutex_unlock(&m), 0);
    CHECK_EQ(pthread_mutex_unlock(&m), 0);
    CHECK_EQ(pthread_mutex_destroy(&m), EBUSY);     /* still held once */
    CHECK_EQ(pthread_mutex_unlock(&m), 0);
    CHECK_EQ(pthread_mutex_unlock(&m), EPERM);      /* not held */
    CHECK_EQ(pthread_mutex_destroy(&m), 0);

    CHECK_EQ(pthread_mutexattr_settype(&a, PTHREAD_MUTEX_ERRORCHECK), 0);
    pthread_mutex_init(&m, &a);
    CHECK_EQ(pthread_mutex_lock(&m), 0);
    /* This kind reports the owner's second lock as an error instead of blocking, and the failed
       attempts add no depth: one unlock releases it. */
    CHECK_EQ(pthread_mutex_lock(&m), EDEADLK);
    CHECK_EQ(pthread_mutex_trylock(&m), EBUSY);
    CHECK_EQ(pthread_mutex_unlock(&m), 0);
    CHECK_EQ(pthread_mutex_unlock(&m), EPERM);
    CHECK_EQ(pthread_mutexattr_settype(&a, 7), EINVAL);
    int kind = -1;
    pthread_mutexattr_gettype(&a, &kind);
    /* The rejected type 7 must leave the earlier setting in place. */
    CHECK_EQ(kind, PTHREAD_MUTEX_ERRORCHECK);

    pthread_mutex_t plain = PTHREAD_MUTEX_INITIALIZER;
    CHECK_EQ(pthread_mutex_trylock(&plain), 0);
    CHECK_EQ(pthread_mutex_trylock(&plain), EBUSY);
    CHECK_EQ(pthread_mutex_unlock(&plain), 0);
}

/* a bounded queue: one producer, three consumers */
enum { kItems = 3000, kSlots = 4, kConsumers = 3 };
/* Guards the ring, its counters, q_done and both consumed totals; both conditions are waited on
   with this lock. */
static pthread_mutex_t q_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t q_not_empty = PTHREAD_COND_INITIALIZER, q_not_full = PTHREAD_COND_INITIALIZER;
static int q_items[kSlots], q_count, q_head, q_done;
static long consumed_sum;
static int consumed_count;

static void *producer(void *arg)
{
    (void)arg;
    for (int i = 1; i <= kItems; ++i) {
        pthread_mutex_lock(&q_lock);
        while (q_count == kSlots) pthread_cond_wait(&q_not_full, &q_lock);
        /* The free slot follows from head and count, so no tail is stored: with q_head 3 and
           q_count 2 the item goes to slot 5 % 4 = 1. */
        q_items[(q_head + q_count++) % kSlots] = i;
        pthread_cond_signal(&q_not_empty);
        pthread_mutex_unlock(&q_lock);
    }
    pthread_mutex_lock(&q_lock);
    q_done = 1;
    /* Every consumer may be asleep at this point and each has to see q_done, so one signal would
       not do. Setting the flag under the lock keeps it from slipping in between a consumer's test
       and its wait. */
    pthread_cond_broadcast(&q_not_empty);
    pthread_mutex_unlock(&q_lock);
    return NULL;
}

static void *consumer(void *arg)
{
    (void)arg;
    for (;;) {
        pthread_mutex_lock(&q_lock);
        while (q_count == 0 && !q_done) pthread_cond_wait(&q_not_empty, &q_lock);
        /* The end needs both conditions: with q_done set but items left, consumers go on draining
           the queue. */
        if (q_count == 0 && q_done) {
            pthread_mutex_unlock(&q_lock);
            return NULL;
        }
        int v = q_items[q_head];
        q_head = (q_head + 1) % kSlots;
        q_count--;
        consumed_sum += v;
        consumed_count++;
        pthread_cond_signal(&q_not_full);
        pthread_mutex_unlock(&q_lock);
    }
}

static void conditions(void)
{
    pthread_t p, c[kConsumers];
    for (int i = 0; i < kConsumers; ++i) CHECK_EQ(pthread_create(&c[i], NULL, consumer, NULL), 0);
    CHECK_EQ(pthread_create(&p, NULL, producer, NULL), 0);
    pthread_join(p, NULL);
    for (int i = 0; i < kConsumers; ++i) pthread_join(c[i], NULL);
    CHECK_EQ(consumed_count, kItems);
    /* Items run from 1 to 3000, so the sum must be 4501500. Together with the count it exposes an
       item that was dropped, repeated or overwritten. */
    CHECK_EQ(consumed_sum, (long)kItems * (kItems + 1) / 2);

    /* nobody signals: the timed wait ends at its deadline, mutex held again */
    pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t cv = PTHREAD_COND_INITIALIZER;
    struct timespec start, deadline, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    /* The deadline is an absolute calendar time, while the elapsed time is taken from the
       monotonic clock. */
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += 50000000L;
    /* Carries into the seconds, since tv_nsec must stay below one billion: 980000000 + 50000000
       becomes one more second and 30000000. */
    if (deadline.tv_nsec >= 1000000000L) deadline.tv_sec++, deadline.tv_nsec -= 1000000000L;
    pthread_mutex_lock(&m);
    CHECK_EQ(pthread_cond_timedwait(&cv, &m, &deadline), ETIMEDOUT);
    clock_gettime(CLOCK_MONOTONIC, &end);
    /* The nanosecond part may be negative: from 10.98 s to 11.03 s this is 1000 - 950 = 50. */
    long ms = (end.tv_sec - start.tv_sec) * 1000 + (end.tv_nsec - start.tv_nsec) / 1000000;
    CHECK(ms >= 40 && ms < 2000);
    CHECK_EQ(pthread_mutex_trylock(&m), EBUSY);    /* held again */
    deadline.tv_nsec = 2000000000L;
    CHECK_EQ(pthread_cond_timedwait(&cv, &m, &deadline), EINVAL);
    pthread_mutex_unlock(&m);
}

static pthread_once_t once = PTHREAD_ONCE_INIT;
static int once_runs;
static void init_once(void) { once_runs++; }
static void *call_once(void *arg) { (void)arg; pthread_once(&once, init_once); return NULL; }

static pthread_key_t key;
static int destroyed;
/* Takes ownership of the value, so a thread that ends must hold a malloc'd int under the key. */
static void destroy_value(void *v) { destroyed += *(int *)v; free(v); }

static void *use_key(void *arg)
{
    CHECK(pthread_getspecific(key) == NULL);      /* every thread starts with none */
    int *v = malloc(sizeof *v);
    *v = (int)(long)arg;
    pthread_setspecific(key, v);
    return pthread_getspecific(key) == v ? (void *)1 : NULL;
}

static volatile int detached_ran;
static void *detached_body(void *arg) { (void)arg; detached_ran = 1; return NULL; }

static void *exits_early(void *arg) { (void)arg; pthread_exit((void *)77); }

static void once_keys_detach(void)
{
    pthread_t t[4];
    for (int i = 0; i < 4; ++i) pthread_create(&t[i], NULL, call_once, NULL);
    for (int i = 0; i < 4; ++i) pthread_join(t[i], NULL);
    CHECK_EQ(once_runs, 1);

    CHECK_EQ(pthread_key_create(&key, destroy_value), 0);
    int mine = 5;
    CHECK_EQ(pthread_setspecific(key, &mine), 0);
    for (long i = 0; i < 4; ++i) pthread_create(&t[i], NULL, use_key, (void *)(i + 1));
    for (int i = 0; i < 4; ++i) {
        void *ok = NULL;
        pthread_join(t[i], &ok);
        CHECK(ok == (void *)1);
    }
    CHECK_EQ(destroyed, 1 + 2 + 3 + 4);           /* each thread's value, at its end */
    CHECK(pthread_getspecific(key) == &mine);      /* the main thread's is its own */
    /* mine is a local variable that destroy_value must not be given, so the slot is emptied before
       the key goes. */
    pthread_setspecific(key, NULL);
    CHECK_EQ(pthread_key_delete(key), 0);
    CHECK_EQ(pthread_key_delete(key), EINVAL);
    CHECK_EQ(pthread_setspecific(key, &mine), EINVAL);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    CHECK_EQ(pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED), 0);
    CHECK_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    CHECK_EQ(pthread_attr_setstacksize(&attr, 100), EINVAL);
    size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    /* The refused size of 100 must not have replaced the 256 KiB set before it. */
    CHECK_EQ(size, 256 * 1024);
    pthread_t d;
    CHECK_EQ(pthread_create(&d, &attr, detached_body, NULL), 0);
    /* Gives the thread up to 2000 pauses of a millisecond and stops as soon as the flag is seen. */
    for (int i = 0; i < 2000 && !detached_ran; ++i) {
        struct timespec ms = {0, 1000000L};
        nanosleep(&ms, NULL);
    }
    CHECK(detached_ran);
    pthread_attr_destroy(&attr);

    pthread_t e;
    void *r = NULL;
    CHECK_EQ(pthread_create(&e, NULL, exits_early, NULL), 0);
    CHECK_EQ(pthread_join(e, &r), 0);
    CHECK(r == (void *)77);
    CHECK_EQ(pthread_join(e, NULL), ESRCH);        /* joined already */
    CHECK_EQ(pthread_create(&e, NULL, detached_body, NULL), 0);
    CHECK_EQ(pthread_detach(e), 0);
    /* Both answers are valid: the thread may still be running detached, or may have ended and been
       forgotten. The second call is made only when the first did not give EINVAL. */
    CHECK_EQ(pthread_detach(e) == EINVAL || pthread_detach(e) == ESRCH, 1);
    CHECK_EQ(pthread_join(pthread_self(), NULL), EINVAL);   /* not started by pthread_create */
}

static sem_t tokens;
static volatile int inside, most_inside;
static pthread_mutex_t watch = PTHREAD_MUTEX_INITIALIZER;

static void *use_token(void *arg)
{
    (void)arg;
    for (int i = 0; i < 200; ++i) {
        sem_wait(&tokens);
        pthread_mutex_lock(&watch);
        if (++inside > most_inside) most_inside = inside;
        pthread_mutex_unlock(&watch);
        /* Yields with the token held but watch released, so that other threads get the chance to
           be inside at the same time. */
        sched_yield();
        pthread_mutex_lock(&watch);
        --inside;
        pthread_mutex_unlock(&watch);
        /* The token goes back only after inside has dropped; the other order would let a newcomer
           push the count to 3. */
        sem_post(&tokens);
    }
    return NULL;
}

static void semaphores(void)
{
    CHECK_EQ(sem_init(&tokens, 0, 2), 0);
    pthread_t t[6];
    for (int i = 0; i < 6; ++i) pthread_create(&t[i], NULL, use_token, NULL);
    for (int i = 0; i < 6; ++i) pthread_join(t[i], NULL);
    CHECK(most_inside >= 1 && most_inside <= 2);
    int v = -1;
    sem_getvalue(&tokens, &v);
    /* Each of the 1200 waits was matched by a post, so the value is back at its start. */
    CHECK_EQ(v, 2);
    CHECK_EQ(sem_trywait(&tokens), 0);
    CHECK_EQ(sem_trywait(&tokens), 0);
    errno = 0;
    CHECK_EQ(sem_trywait(&tokens), -1);
    CHECK_EQ(errno, EAGAIN);
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += 30000000L;
    if (deadline.tv_nsec >= 1000000000L) deadline.tv_sec++, deadline.tv_nsec -= 1000000000L;
    errno = 0;
    CHECK_EQ(sem_timedwait(&tokens, &deadline), -1);
    CHECK_EQ(errno, ETIMEDOUT);
    CHECK_EQ(sem_post(&tokens), 0);
    /* The deadline has already passed in the call above, yet an available token still makes this
       succeed. */
    CHECK_EQ(sem_timedwait(&tokens, &deadline), 0);     /* a token: no wait at all */
    errno = 0;
    CHECK_EQ(sem_init(&tokens, 1, 0), -1);
    CHECK_EQ(errno, ENOSYS);
    sem_destroy(&tokens);
}

int main(void)
{
    semaphores();
    threads_and_mutex();
    mutex_kinds();
    conditions();
    once_keys_detach();
    return TEST_DONE();
}
