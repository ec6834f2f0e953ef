/* "%a" with precisions beyond the 13 (double) or 16 (long double) digits of
 * the significand: every requested digit is written, the ones past the
 * significand as zeros, inside the field width and its flags. */
#include <stdio.h>
#include <string.h>
#include "harness.h"

static void check_wide_precision(void) {
    char zeros[300];
    memset(zeros, '0', sizeof zeros);
    static const struct { const char *format; int width, pad_left, fraction; } cases[] = {
        {"%.200a", 0, 0, 200}, {"%.17a", 0, 0, 17}, {"%.100a", 0, 0, 100},
        {"%120.100a", 120, 1, 100}, {"%-120.100a", 120, 0, 100},
    };
    static char buf[400];
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        int n = snprintf(buf, sizeof buf, cases[i].format, 1.5);
        int body = 4 + cases[i].fraction + 3;   /* 0x1. digits p+0 */
        int want = cases[i].width > body ? cases[i].width : body;
        CHECK_EQ(n, want);
        CHECK_EQ((int)strlen(buf), want);
        const char *at = strstr(buf, "0x1.8");
        CHECK(at != NULL);
        if (!at) continue;
        CHECK_EQ((int)(at - buf), cases[i].pad_left ? want - body : 0);
        CHECK(strncmp(at + 5, zeros, (size_t)cases[i].fraction - 1) == 0);
        CHECK(strncmp(at + 4 + cases[i].fraction, "p+0", 3) == 0);
    }
    /* zero fill after the "0x" and a long double */
    CHECK_EQ(snprintf(buf, sizeof buf, "%030.20a", 0.5), 30);
    CHECK_STR(buf, "0x0001.00000000000000000000p-1");
    CHECK_EQ(snprintf(buf, sizeof buf, "%+.20La", 1.0L), 28);
    CHECK_STR(buf, "+0x1.00000000000000000000p+0");
    CHECK_EQ(snprintf(buf, sizeof buf, "%.0a|%#.0a|%.3a", 1.0, 1.0, 2.0), 25);
    CHECK_STR(buf, "0x1p+0|0x1.p+0|0x1.000p+1");
}

int main(void) {
    check_wide_precision();
    return TEST_DONE();
}
