/* c99_length_modifiers.c - the C99 length modifiers hh, ll, j, z, t and the
 * %a conversion in the printf and scanf families.  Programs written for C99
 * (interpreters printing integers with "%lld", libraries printing sizes with
 * "%zu") rely on them; the engines read "ll" as "l" followed by an unknown
 * letter and print "ld".
 *
 * Not yet in the suite: move to tests/format/ once the engines take these
 * modifiers. */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include "harness.h"

struct pcase { const char *fmt; long long v; const char *want; };

int main(void)
{
    static const struct pcase ll[] = {
        { "%lld", 0, "0" }, { "%lld", 9223372036854775807LL, "9223372036854775807" },
        { "%lld", -9223372036854775807LL - 1, "-9223372036854775808" }, { "%llu", -1, "18446744073709551615" },
        { "%llx", 0x123456789abcdefLL, "123456789abcdef" }, { "%#llo", 01234567012345670LL, "01234567012345670" },
        { "%+20lld", -9876543210LL, "         -9876543210" }, { "%-12lld|", 9876543210LL, "9876543210  |" },
        { "%.15lld", 42, "000000000000042" },
    };
    char buf[128];
    for (size_t i = 0; i < sizeof ll / sizeof ll[0]; i++) {
        int n = sprintf(buf, ll[i].fmt, ll[i].v);
        CHECK_STR(buf, ll[i].want);
        CHECK_EQ(n, (long long)strlen(ll[i].want));
    }
    sprintf(buf, "%hhd %hhu %hhx", 200, 300, 0x1ff);
    CHECK_STR(buf, "-56 44 ff");
    sprintf(buf, "%jd %zu %td %zx", (intmax_t)INT64_MIN, (size_t)4000000000U, (ptrdiff_t)-12345, (size_t)0xfedcba98U);
    CHECK_STR(buf, "-9223372036854775808 4000000000 -12345 fedcba98");
    sprintf(buf, "%a %a %A %.2a", 1.0, 0.5, 255.0, 1.0);
    CHECK_STR(buf, "0x1p+0 0x1p-1 0X1.FEP+7 0x1.00p+0");
    snprintf(buf, sizeof buf, "[%lld]", -5LL);
    CHECK_STR(buf, "[-5]");
    long long v = 0;
    int n = -1;
    CHECK_EQ(sscanf("123456789012345 x", "%lld %n", &v, &n), 1);
    CHECK_EQ(v, 123456789012345LL);
    CHECK_EQ(n, 16);
    unsigned char c = 0;
    CHECK_EQ(sscanf("200", "%hhu", &c), 1);
    CHECK_EQ(c, 200);
    size_t z = 0;
    CHECK_EQ(sscanf("4000000000", "%zu", &z), 1);
    CHECK_EQ(z, 4000000000U);
    return TEST_DONE();
}
