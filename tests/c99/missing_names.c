/* c99_missing_names.c - C99 names that the headers do not declare yet:
 * fwide, wcscoll and wcsxfrm (<wchar.h>), wcstoimax and wcstoumax and the
 * SCNiPTR macro (<inttypes.h>).  Not yet in the suite: move to tests/c99/
 * once they exist. */
#include <inttypes.h>
#include <stdio.h>
#include <wchar.h>
#include "harness.h"

int main(void)
{
    CHECK(fwide(stdout, 0) <= 0);
    CHECK(wcscoll(L"abc", L"abd") < 0);
    CHECK(wcscoll(L"b", L"a") > 0);
    wchar_t w[8];
    CHECK_EQ(wcsxfrm(w, L"abc", 8), 3);
    wchar_t *end;
    CHECK_EQ(wcstoimax(L"-9223372036854775808", &end, 10), INTMAX_MIN);
    CHECK_EQ(*end, 0);
    CHECK(wcstoumax(L"18446744073709551615", &end, 10) == UINTMAX_MAX);
    intptr_t p = 0;
    CHECK_EQ(sscanf("0x10", "%" SCNiPTR, &p), 1);
    CHECK_EQ(p, 16);
    return TEST_DONE();
}
