/* The POSIX stdlib.h, unistd.h, signal.h and wchar.h additions: setenv and
 * unsetenv with their errors, aligned allocation and its limits, random and
 * rand_r sequences, sysconf, sigaction over signal and the signal sets,
 * wide collation agreeing with the byte collation, wcstoimax. */
#include <errno.h>
#include <inttypes.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wchar.h>
#include "harness.h"

/* Tests library state through set, read back and restore sequences, and compares related functions
   with each other instead of with fixed tables where it can. count_named scans the environment
   array itself, because getenv shows one match and would hide a duplicate; a name counts only when
   '=' or the end follows it, so a longer name with the same start is passed over. The signal tests
   work through one handler that records the number it got. The wide tests run last and leave
   stdout wide-oriented. */
static int count_named(const char *name)
{
    int n = 0;
    size_t len = strlen(name);
    for (char **e = _environ; e && *e; ++e)
        if (strncmp(*e, name, len) == 0 && ((*e)[len] == '=' || (*e)[len] == 0)) n++;
    return n;
}

static void environment(void)
{
    CHECK_EQ(setenv("ZEP_AUDIT_A", "one", 1), 0);
    CHECK_STR(getenv("ZEP_AUDIT_A"), "one");
    /* With an overwrite argument of 0 an existing value stays, and the call still reports success. */
    CHECK_EQ(setenv("ZEP_AUDIT_A", "two", 0), 0);        /* kept */
    CHECK_STR(getenv("ZEP_AUDIT_A"), "one");
    CHECK_EQ(setenv("ZEP_AUDIT_A", "three", 1), 0);
    CHECK_STR(getenv("ZEP_AUDIT_A"), "three");
    CHECK_EQ(count_named("ZEP_AUDIT_A"), 1);
    char value[8] = "copy";
    CHECK_EQ(setenv("ZEP_AUDIT_B", value, 1), 0);
    strcpy(value, "XXXX");                                 /* setenv copied it */
    CHECK_STR(getenv("ZEP_AUDIT_B"), "copy");
    /* An empty value is still a variable: getenv gives "" and not NULL. */
    CHECK_EQ(setenv("ZEP_AUDIT_C", "", 1), 0);
    CHECK_STR(getenv("ZEP_AUDIT_C"), "");

    /* The entry now comes from putenv, and unsetenv has to remove it just as it would one made by
       setenv. */
    CHECK_EQ(putenv("ZEP_AUDIT_A=again"), 0);
    CHECK_EQ(unsetenv("ZEP_AUDIT_A"), 0);
    CHECK(getenv("ZEP_AUDIT_A") == NULL);
    CHECK_EQ(count_named("ZEP_AUDIT_A"), 0);
    CHECK_STR(getenv("ZEP_AUDIT_B"), "copy");              /* the others stay */
    CHECK_EQ(unsetenv("ZEP_AUDIT_NEVER"), 0);
    /* A name may not be empty, contain '=' or be null; both functions refuse all three. */
    static const char *bad[] = {"", "A=B", NULL};
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
        errno = 0;
        CHECK_EQ(setenv(bad[i], "x", 1), -1);
        CHECK_EQ(errno, EINVAL);
        errno = 0;
        CHECK_EQ(unsetenv(bad[i]), -1);
        CHECK_EQ(errno, EINVAL);
    }
    unsetenv("ZEP_AUDIT_B");
    unsetenv("ZEP_AUDIT_C");
    CHECK(getenv("ZEP_AUDIT_B") == NULL);
}

static void aligned(void)
{
    /* posix_memalign wants a power of two that is a multiple of the pointer size, so 4 belongs
       here only with 4-byte pointers. */
    static const size_t ok[] = {4, 8, 16};
    for (size_t i = 0; i < sizeof ok / sizeof ok[0]; ++i) {
        void *p = NULL;
        CHECK_EQ(posix_memalign(&p, ok[i], 100), 0);
        CHECK(p != NULL && ((uintptr_t)p % ok[i]) == 0);
        memset(p, 1, 100);
        free(p);
        p = aligned_alloc(ok[i], 64);
        CHECK(p != NULL && ((uintptr_t)p % ok[i]) == 0);
        free(p);
    }
    /* A marker that is never dereferenced. It lets the check after the failures see whether the
       pointer was written. */
    void *p = (void *)1;
    /* posix_memalign returns its error code directly, so errno is not consulted here. 3 fails
       because it is not a power of two. */
    CHECK_EQ(posix_memalign(&p, 3, 10), EINVAL);
    CHECK_EQ(posix_memalign(&p, 2, 10), EINVAL);     /* not a multiple of a pointer */
    CHECK_EQ(posix_memalign(&p, 4096, 10), ENOMEM);  /* above the heap's alignment */
    CHECK(p == (void *)1);                           /* untouched on failure */
    errno = 0;
    /* 48 is a multiple of 24, so it is the alignment, not a power of two, that is refused. */
    CHECK(aligned_alloc(24, 48) == NULL);
    CHECK_EQ(errno, EINVAL);
    CHECK_EQ(posix_memalign(&p, 16, 0), 0);          /* a block that free takes */
    free(p);
    int *a = reallocarray(NULL, 10, sizeof(int));
    CHECK(a != NULL);
    for (int i = 0; i < 10; ++i) a[i] = i;
    /* On success the old block belongs to reallocarray and only b may be used; on failure, as
       below, the old block stays valid. */
    int *b = reallocarray(a, 1000, sizeof(int));
    CHECK(b != NULL && b[9] == 9);
    errno = 0;
    /* In a 32-bit size_t the product wraps to 0, so without the overflow check this would pass as
       a tiny request. */
    CHECK(reallocarray(b, 0x10000, 0x10000) == NULL);  /* 2^32: overflows */
    CHECK_EQ(errno, ENOMEM);
    CHECK(b[9] == 9);                                   /* still the caller's */
    free(b);
}

static void generators(void)
{
    long first[8];
    srandom(42);
    for (int i = 0; i < 8; ++i) first[i] = random();
    srandom(42);
    int same = 0, in_range = 1, distinct = 0;
    for (int i = 0; i < 8; ++i) {
        long v = random();
        same += v == first[i];
        in_range &= v >= 0 && v <= 0x7FFFFFFFL;
        /* Counts neighbours that differ, at most 7 for 8 values, so the limit of 6 allows one
           repeat. */
        distinct += i > 0 && first[i] != first[i - 1];
    }
    CHECK_EQ(same, 8);
    CHECK(in_range);
    CHECK(distinct >= 6);
    srandom(43);
    CHECK(random() != first[0]);
    /* high bits are used: over many draws both halves of the range appear */
    int high = 0;
    /* The threshold is half of 0x7FFFFFFF, so about 500 of 1000 draws should lie above it. The
       draws carry on from seed 43, which makes the count the same on each run. */
    for (int i = 0; i < 1000; ++i) high += random() > 0x3FFFFFFFL;
    CHECK(high > 400 && high < 600);

    /* rand_r keeps its whole state in the caller's variable, so equal states give equal results
       and must move on equally. */
    unsigned s1 = 7, s2 = 7;
    int a = rand_r(&s1), b = rand_r(&s2);
    CHECK_EQ(a, b);
    CHECK(a >= 0 && a <= RAND_MAX);
    CHECK(s1 == s2 && s1 != 7);
    /* The second draw happens only if the first repeats a, so this fails only when both do. */
    CHECK(rand_r(&s1) != a || rand_r(&s1) != a);
}

static void system_values(void)
{
    CHECK_EQ(sysconf(_SC_PAGESIZE), 4096);
    CHECK_EQ(getpagesize(), 4096);
    CHECK_EQ(sysconf(_SC_CLK_TCK), 1000);
    CHECK(sysconf(_SC_OPEN_MAX) >= 20);
    CHECK(sysconf(_SC_NPROCESSORS_ONLN) >= 1);
    /* sysconf also returns -1 for a value without a limit; errno is what marks an error. */
    errno = 0;
    CHECK_EQ(sysconf(-5), -1);
    CHECK_EQ(errno, EINVAL);
}

static volatile sig_atomic_t caught;
static void on_signal(int sig) { caught = sig; }

static void signals(void)
{
    struct sigaction act, old;
    memset(&act, 0, sizeof act);
    act.sa_handler = on_signal;
    sigemptyset(&act.sa_mask);
    CHECK_EQ(sigaction(SIGUSR1, &act, &old), 0);
    /* Nothing earlier in this program sets SIGUSR1, so the action handed back is the default. */
    CHECK(old.sa_handler == SIG_DFL);
    CHECK_EQ(raise(SIGUSR1), 0);
    CHECK_EQ(caught, SIGUSR1);
    /* a query leaves the handler in place */
    signal(SIGUSR2, on_signal);
    /* A null new action only reads. The handler was set with signal, so both functions must see
       the same setting. */
    CHECK_EQ(sigaction(SIGUSR2, NULL, &old), 0);
    CHECK(old.sa_handler == on_signal);
    caught = 0;
    raise(SIGUSR2);
    CHECK_EQ(caught, SIGUSR2);
    /* a signal the host never raises keeps the action it is given */
    struct sigaction ign;
    memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    /* SIG_DFL is usually a null value, so a zeroed structure could pass by accident. The filler
       makes sure the call itself wrote the field. */
    memset(&old, 0x5A, sizeof old);
    CHECK_EQ(sigaction(SIGPIPE, NULL, &old), 0);
    CHECK(old.sa_handler == SIG_DFL);
    /* Hands back the action from before the change; the query after it shows the new one. */
    CHECK_EQ(sigaction(SIGPIPE, &ign, &old), 0);
    CHECK(old.sa_handler == SIG_DFL);
    CHECK_EQ(sigaction(SIGPIPE, NULL, &old), 0);
    CHECK(old.sa_handler == SIG_IGN);
    CHECK_EQ(sigaction(SIGHUP, &act, NULL), 0);
    CHECK_EQ(sigaction(SIGHUP, NULL, &old), 0);
    CHECK(old.sa_handler == on_signal);
    errno = 0;
    CHECK_EQ(sigaction(SIGKILL, &ign, NULL), -1);     /* cannot be caught or ignored */
    CHECK_EQ(errno, EINVAL);
    errno = 0;
    CHECK_EQ(sigaction(99, &act, NULL), -1);
    CHECK_EQ(errno, EINVAL);
    CHECK(signal(SIGPIPE, SIG_IGN) == SIG_ERR);        /* signal knows the host's only */

    /* A set has no defined content until sigemptyset or sigfillset has been called on it. */
    sigset_t set;
    CHECK_EQ(sigemptyset(&set), 0);
    CHECK_EQ(sigismember(&set, SIGINT), 0);
    CHECK_EQ(sigaddset(&set, SIGINT), 0);
    CHECK_EQ(sigaddset(&set, SIGPIPE), 0);
    CHECK_EQ(sigismember(&set, SIGINT), 1);
    CHECK_EQ(sigismember(&set, SIGPIPE), 1);
    CHECK_EQ(sigismember(&set, SIGTERM), 0);
    CHECK_EQ(sigdelset(&set, SIGINT), 0);
    CHECK_EQ(sigismember(&set, SIGINT), 0);
    CHECK_EQ(sigfillset(&set), 0);
    CHECK_EQ(sigismember(&set, SIGBREAK), 1);
    errno = 0;
    /* 0 is not a signal number. A number beyond the range is an error for sigismember too, so -1
       is kept apart from the 0 of a signal not in the set. */
    CHECK_EQ(sigaddset(&set, 0), -1);
    CHECK_EQ(errno, EINVAL);
    CHECK_EQ(sigismember(&set, 1000), -1);
}

/* Comparison functions promise only the sign of their result, so both sides are reduced to -1, 0
   or 1 first; -7 gives 0 - 1 = -1. */
static int sign(int v) { return (v > 0) - (v < 0); }

static void wide(void)
{
    /* Each row holds the same two texts in wide and byte form; the comparison means something only
       while they match. */
    static const struct { const wchar_t *a, *b; const char *ma, *mb; } cases[] = {
        {L"apple", L"banana", "apple", "banana"},
        {L"same", L"same", "same", "same"},
        {L"Zoo", L"zoo", "Zoo", "zoo"},
        {L"", L"x", "", "x"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        CHECK_EQ(sign(wcscoll(cases[i].a, cases[i].b)), sign(strcoll(cases[i].ma, cases[i].mb)));
        wchar_t xa[64], xb[64];
        /* wcsxfrm makes keys that wcscmp must order just as wcscoll orders the originals. A result
           below 64 means the key fitted with its terminator. */
        size_t na = wcsxfrm(xa, cases[i].a, 64), nb = wcsxfrm(xb, cases[i].b, 64);
        CHECK(na < 64 && nb < 64);
        CHECK_EQ(sign(wcscmp(xa, xb)), sign(wcscoll(cases[i].a, cases[i].b)));
        CHECK_EQ(wcsxfrm(NULL, cases[i].a, 0), na);      /* the length alone */
    }
    /* Has no terminator, so it may be looked at only element by element. */
    wchar_t small[2] = {L'Q', L'Q'};
    CHECK(wcsxfrm(small, L"longer text", 2) >= 2);
    CHECK(small[0] == L'Q');                              /* too small: untouched */

    wchar_t *end;
    /* The minimum is one further from zero than the maximum, so reading the digits as a positive
       value first would overflow. Leading spaces are skipped and 'x' ends the number. */
    CHECK_EQ(wcstoimax(L"  -9223372036854775808x", &end, 10), INTMAX_MIN);
    CHECK(*end == L'x');
    /* Sixteen hex digits of f fill all 64 bits. */
    CHECK(wcstoumax(L"ffffffffffffffff", NULL, 16) == UINTMAX_MAX);
    errno = 0;
    /* Twenty nines exceed the maximum of about 9.2e18, so the result is held at the limit and
       errno reports it. */
    CHECK_EQ(wcstoimax(L"99999999999999999999", NULL, 10), INTMAX_MAX);
    CHECK_EQ(errno, ERANGE);
    /* the first request fixes a stream's orientation (tests/c99/stdio_extras.c) */
    CHECK_EQ(fwide(stdout, 1), 1);
    /* A negative argument asks for byte orientation, but the positive result says the stream is
       still wide. It stays so until it is closed or reopened, which affects later output to
       stdout. */
    CHECK_EQ(fwide(stdout, -1), 1);
}

int main(void)
{
    environment();
    aligned();
    generators();
    system_values();
    signals();
    wide();
    return TEST_DONE();
}
