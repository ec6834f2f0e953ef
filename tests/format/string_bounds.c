/* "%s" and "%ls" with a precision read no further than the precision: the
 * arrays here have no terminator and end just before an inaccessible page. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include "harness.h"
#include "zephost.h"

static int wide_equal(const wchar_t *a, const char *b) {
    for (; *b; ++a, ++b)
        if (*a != (unsigned char)*b) return 0;
    return *a == 0;
}

int main(void) {
    /* two objects, each just before an inaccessible page */
    void *pw, *ps;
    CHECK_EQ(DosAllocMem(&pw, 2 * ZH_PAGE_SIZE, PAG_READ | PAG_WRITE), 0);
    CHECK_EQ(DosSetMem(pw, ZH_PAGE_SIZE, PAG_COMMIT | PAG_READ | PAG_WRITE), 0);
    CHECK_EQ(DosAllocMem(&ps, 2 * ZH_PAGE_SIZE, PAG_READ | PAG_WRITE), 0);
    CHECK_EQ(DosSetMem(ps, ZH_PAGE_SIZE, PAG_COMMIT | PAG_READ | PAG_WRITE), 0);
    wchar_t *w = (wchar_t *)((char *)pw + ZH_PAGE_SIZE) - 4;   /* "abcd", no null wide character */
    memcpy(w, L"abcd", 4 * sizeof(wchar_t));
    char *s = (char *)ps + ZH_PAGE_SIZE - 4;                    /* "wxyz", no terminator */
    memcpy(s, "wxyz", 4);
    static const struct { const char *format; const wchar_t *wide_format; int wide_arg; const char *want; } cases[] = {
        {"%.3ls|", L"%.3ls|", 1, "abc|"}, {"%.4ls|", L"%.4ls|", 1, "abcd|"}, {"%.4S|", L"%.4ls|", 1, "abcd|"},
        {"%6.2ls|", L"%6.2ls|", 1, "    ab|"}, {"%-5.4ls|", L"%-5.4ls|", 1, "abcd |"}, {"%#.4ls|", L"%#.4ls|", 1, "abcd|"},
        {"%.4s|", L"%.4hs|", 0, "wxyz|"}, {"%.0ls|", L"%.0ls|", 1, "|"},
    };
    char buf[64];
    wchar_t wbuf[64];
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const void *arg = cases[i].wide_arg ? (const void *)w : (const void *)s;
        int want = (int)strlen(cases[i].want);
        CHECK_EQ(snprintf(buf, sizeof buf, cases[i].format, arg), want);
        CHECK_STR(buf, cases[i].want);
        CHECK_EQ(sprintf(buf, cases[i].format, arg), want);
        CHECK_STR(buf, cases[i].want);
        CHECK_EQ(swprintf(wbuf, 64, cases[i].wide_format, arg), want);
        CHECK(wide_equal(wbuf, cases[i].want));
    }
    CHECK_EQ(DosFreeMem(pw), 0);
    CHECK_EQ(DosFreeMem(ps), 0);
    return TEST_DONE();
}
