/* Collation queries, classes and regular expressions in generated locales
 * (de_DE in code page 850, ja_JP in a double-byte code page). */
#include <ctype.h>
#include <locale.h>
#include <regex.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

static int member(const wchar_t *l, int n, int c) {
    for (int i = 0; i < n; ++i)
        if (l[i] == c) return 1;
    return 0;
}

static int matches(const char *pattern, const char *text) {
    regex_t re;
    if (regcomp(&re, pattern, REG_EXTENDED | REG_NOSUB) != 0) return -1;
    int r = regexec(&re, text, 0, NULL, 0) == 0;
    regfree(&re);
    return r;
}

static void test_de(void) {
    CHECK(setlocale(LC_ALL, "de_DE") != NULL);
    wchar_t *l;
    CHECK_EQ(collorder(&l), 256);
    CHECK_EQ(maxcoll(), 255);
    /* a, A and the a with diaeresis (0x84) share a base letter */
    int n = collequiv('a', &l);
    CHECK(n >= 3);
    CHECK(member(l, n, 'a') && member(l, n, 'A') && member(l, n, 0x84));
    CHECK(!member(l, n, 'b'));
    /* the run from a to c takes in every a and b */
    n = collrange('a', 'c', &l);
    CHECK(member(l, n, 'B') && member(l, n, 0x8E) && member(l, n, 'c'));
    CHECK(!member(l, n, 'd'));
    CHECK(strcoll("\x84pfel", "Apfel") > 0);
    CHECK(strcoll("\x84pfel", "Zebra") < 0);
    CHECK(isalpha(0x84) && islower(0x84) && toupper(0x84) == 0x8E);
    CHECK_EQ(matches("^[[:alpha:]]+$", "\x84pfel"), 1);
    CHECK_EQ(matches("^[[:upper:]]", "\x84pfel"), 0);
    CHECK_EQ(matches("^[a-c]+$", "abc"), 1);
    CHECK_EQ(matches("^[a-c]+$", "xyz"), 0);
    CHECK_EQ(strtocoll("a"), 'a');
    CHECK_EQ(ismccollel('a'), 0);
}

static void test_ja(void) {
    CHECK(setlocale(LC_ALL, "ja_JP") != NULL);
    CHECK_EQ(MB_CUR_MAX, 2);
    CHECK_EQ(mblen("\x82\xa0", 2), 2);
    CHECK_EQ(mblen("\x82", 1), -1);
    /* hiragana a before katakana a, both before a kanji */
    CHECK(strcoll("\x82\xa0", "\x83\x41") < 0);
    CHECK(strcoll("\x83\x41", "\x88\x9f") < 0);
    CHECK(strcoll("A", "\x82\xa0") < 0);
    char k1[32], k2[32];
    strxfrm(k1, "\x82\xa0", sizeof k1);
    strxfrm(k2, "\x83\x41", sizeof k2);
    CHECK(strcmp(k1, k2) < 0);
    CHECK_EQ(matches("^.$", "\x82\xa0"), 1);
}

int main(void) {
    test_de();
    test_ja();
    CHECK(setlocale(LC_ALL, "C") != NULL);
    return TEST_DONE();
}
