/* harness.h - the test programs' check macros.
 *
 *   CHECK(cond)            a condition that must hold
 *   CHECK_EQ(a, b)         two integers (printed on failure)
 *   CHECK_STR(a, b)        two strings
 *   return TEST_DONE();    prints "N passed, N failed" and gives the exit code
 *
 * Output goes straight to the host's standard output handle, so that the
 * harness works before the library's streams exist.
 */
#ifndef TEST_HARNESS_H
#define TEST_HARNESS_H
#include <string.h>
#include "zephost.h"

static int th_passed, th_failed;

static inline void th_write(const char *s) {
    uint32_t n;
    DosWrite(1, s, (uint32_t)strlen(s), &n);
}

static inline const char *th_num(long long v, char *buf) {
    char tmp[24];
    int n = 0, neg = v < 0;
    unsigned long long u = neg ? 0ull - (unsigned long long)v : (unsigned long long)v;
    do { tmp[n++] = (char)('0' + u % 10); u /= 10; } while (u);
    char *p = buf;
    if (neg) *p++ = '-';
    while (n) *p++ = tmp[--n];
    *p = 0;
    return buf;
}

static inline void th_fail(const char *file, int line, const char *what, const char *detail) {
    char buf[24];
    th_write("FAIL ");
    th_write(file);
    th_write(":");
    th_write(th_num(line, buf));
    th_write(": ");
    th_write(what);
    if (detail) th_write(detail);
    th_write("\n");
    th_failed++;
}

static inline void th_check(int ok, const char *file, int line, const char *what) {
    if (ok) th_passed++;
    else th_fail(file, line, what, 0);
}

static inline void th_check_eq(long long a, long long b, const char *file, int line, const char *what) {
    if (a == b) { th_passed++; return; }
    char x[24], y[24], detail[80] = " (";
    strcpy(detail + 2, th_num(a, x));
    strcpy(detail + strlen(detail), " != ");
    strcpy(detail + strlen(detail), th_num(b, y));
    strcpy(detail + strlen(detail), ")");
    th_fail(file, line, what, detail);
}

static inline void th_check_str(const char *a, const char *b, const char *file, int line, const char *what) {
    if (a && b && strcmp(a, b) == 0) { th_passed++; return; }
    th_fail(file, line, what, "");
    th_write("   got:      \""); th_write(a ? a : "(null)"); th_write("\"\n");
    th_write("   expected: \""); th_write(b ? b : "(null)"); th_write("\"\n");
}

static inline int th_done(void) {
    char buf[24];
    th_write(th_num(th_passed, buf));
    th_write(" passed, ");
    th_write(th_num(th_failed, buf));
    th_write(" failed\n");
    return th_failed ? 1 : 0;
}

#define CHECK(c) th_check(!!(c), __FILE__, __LINE__, #c)
#define CHECK_EQ(a, b) th_check_eq((long long)(a), (long long)(b), __FILE__, __LINE__, #a " == " #b)
#define CHECK_STR(a, b) th_check_str((a), (b), __FILE__, __LINE__, #a " == " #b)
#define TEST_DONE() th_done()
#endif
