/* The POSIX byte-string functions (strings.h and the rest of string.h) and
 * the POSIX error names: case-blind comparison in POSIX's lower case, the
 * b* forms, ffs, strndup, strerror_r into small buffers, strsignal, and
 * error numbers that are distinct and have texts of their own. */
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "harness.h"

static int sign(int v) { return (v > 0) - (v < 0); }

static void case_blind(void)
{
    static const struct { const char *a, *b; size_t n; int full, part; } cases[] = {
        {"Hello", "hELLO", 3, 0, 0},
        {"abc", "abd", 2, -1, 0},
        {"ABC", "ab", 2, 1, 0},
        {"", "", 0, 0, 0},
        {"a", "", 1, 1, 1},
        /* '_' (0x5F) sorts after 'A'..'Z' but before 'a'..'z': compared in lower case */
        {"_", "A", 1, -1, -1},
        {"Zebra", "apple", 5, 1, 1},
        {"\xE9t\xE9", "\xE9T\xE9", 3, 0, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        CHECK_EQ(sign(strcasecmp(cases[i].a, cases[i].b)), cases[i].full);
        CHECK_EQ(sign(strncasecmp(cases[i].a, cases[i].b, cases[i].n)), cases[i].part);
        CHECK_EQ(sign(strcasecmp(cases[i].b, cases[i].a)), -cases[i].full);
    }
    CHECK_EQ(strncasecmp("abcX", "ABCy", 3), 0);
    CHECK_EQ(strncasecmp("x", "y", 0), 0);
}

static void blocks(void)
{
    char buf[16] = "abcdefghij";
    bcopy(buf, buf + 2, 5);                 /* overlapping, like memmove */
    CHECK(memcmp(buf, "ababcdehij", 10) == 0);
    bzero(buf + 1, 3);
    CHECK(buf[0] == 'a' && buf[1] == 0 && buf[3] == 0 && buf[4] == 'c');
    CHECK_EQ(bcmp("same", "same", 4), 0);
    CHECK(bcmp("same", "sane", 4) != 0);
    CHECK_EQ(bcmp("a", "b", 0), 0);
    const char *s = "a/b/c";
    CHECK(index(s, '/') == s + 1);
    CHECK(rindex(s, '/') == s + 3);
    CHECK(index(s, 'x') == NULL);
    CHECK(index(s, 0) == s + 5);
    static const struct { int v, first; } bits[] = {
        {0, 0}, {1, 1}, {2, 2}, {12, 3}, {0x80000000, 32}, {-1, 1}, {0x10000, 17},
    };
    for (size_t i = 0; i < sizeof bits / sizeof bits[0]; ++i) CHECK_EQ(ffs(bits[i].v), bits[i].first);
}

static void copies(void)
{
    char *d = strndup("abcdef", 3);
    CHECK(d && strcmp(d, "abc") == 0);
    free(d);
    static const char shorter[16] = "ab";
    d = strndup(shorter, 10);               /* shorter than the limit */
    CHECK(d && strcmp(d, "ab") == 0);
    free(d);
    d = strndup("abc", 0);
    CHECK(d && d[0] == 0);
    free(d);
}

static void error_texts(void)
{
    char buf[256];
    CHECK_EQ(strerror_r(ENOENT, buf, sizeof buf), 0);
    CHECK_STR(buf, strerror(ENOENT));
    errno = 0;
    char tiny[8];
    CHECK_EQ(strerror_r(ENOENT, tiny, sizeof tiny), ERANGE);
    CHECK_EQ((int)strlen(tiny), 7);            /* cut, still terminated */
    CHECK(strncmp(tiny, strerror(ENOENT), 7) == 0);
    CHECK_EQ(strerror_r(ENOENT, tiny, 0), ERANGE);
    CHECK_EQ(errno, 0);                        /* strerror_r reports, errno untouched */

    /* every POSIX name is a distinct number (or an alias of one that means
     * the same) with a text of its own */
    static const int posix[] = {
        EPERM, ENOENT, ESRCH, EINTR, EIO, ENXIO, E2BIG, ENOEXEC, EBADF, ECHILD, EAGAIN, ENOMEM,
        EACCES, EFAULT, EBUSY, EEXIST, EXDEV, ENODEV, ENOTDIR, EISDIR, EINVAL, ENFILE, EMFILE,
        ENOTTY, ETXTBSY, EFBIG, ENOSPC, ESPIPE, EROFS, EMLINK, EPIPE, EDOM, ERANGE, EDEADLK,
        ENAMETOOLONG, ENOLCK, ENOSYS, ENOTEMPTY, ELOOP, EILSEQ, EOVERFLOW, ENOTSUP, ETIMEDOUT,
        ECANCELED,
    };
    size_t n = sizeof posix / sizeof posix[0];
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j)
            if (posix[i] == posix[j]) CHECK_EQ(posix[i], -posix[j]);  /* prints the clash */
        const char *t = strerror(posix[i]);
        CHECK(t && strncmp(t, "Unknown error", 13) != 0 && strlen(t) > 5);
    }
    CHECK_EQ(EWOULDBLOCK, EAGAIN);
    CHECK_EQ(EOPNOTSUPP, ENOTSUP);
    CHECK_EQ(ESPIPE, ESEEKDEV);
    char pipe_text[256];
    CHECK_EQ(strerror_r(EPIPE, pipe_text, sizeof pipe_text), 0);
    CHECK(strcmp(pipe_text, strerror(EAGAIN)) != 0);   /* strerror's buffer is the thread's one */
}

static void gnu_forms(void)
{
    const char *s = "a.b.c";
    CHECK(memrchr(s, '.', 5) == s + 3);
    CHECK(memrchr(s, 'a', 5) == s);
    CHECK(memrchr(s, 'z', 5) == NULL);
    CHECK(memrchr(s, 'c', 4) == NULL);         /* only the first n bytes */
    CHECK(memrchr(s, 'a', 0) == NULL);
    CHECK(strchrnul(s, '.') == s + 1);
    CHECK(strchrnul(s, 'z') == s + 5);
    CHECK(strcasestr("Hello World", "WORLD") != NULL && strcmp(strcasestr("Hello World", "WORLD"), "World") == 0);
    CHECK(strcasestr("abc", "") != NULL);
    CHECK(strcasestr("abc", "abcd") == NULL);
    CHECK(strcasestr("", "a") == NULL);
    char secret[8] = "secret";
    explicit_bzero(secret, sizeof secret);
    int zero = 1;
    for (size_t i = 0; i < sizeof secret; ++i) zero &= secret[i] == 0;
    CHECK(zero);
}

static void signal_texts(void)
{
    CHECK_STR(strsignal(SIGINT), "Interrupt");
    CHECK(strcmp(strsignal(SIGSEGV), strsignal(SIGFPE)) != 0);
    CHECK_STR(strsignal(999), "Unknown signal");
}

int main(void)
{
    case_blind();
    blocks();
    copies();
    error_texts();
    gnu_forms();
    signal_texts();
    return TEST_DONE();
}
