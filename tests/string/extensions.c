/* The string extensions, _lfind/_lsearch, bsearch, abs and div. */
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

/* Tests the non-ISO string calls, the searches and the integer helpers, one group of functions per
   static routine, which main runs in turn. Each routine sets up its own inputs and compares
   results through the harness macros, so no buffer passes between them. Where only the direction
   of a comparison matters, sign reduces the result to -1, 0 or 1. The shared state to watch is
   _ctype: locale_tables points it at its own tables and must put it back before it returns. */
static int sign(int r) { return r < 0 ? -1 : r > 0; }

/* The two expected signs can differ for one row: "abcX" and "ABCY" give -1 over the whole strings
   but 0 within n = 3. */
struct fold_case {
    const char *a, *b;
    size_t n;
    int cmp;  /* sign of stricmp */
    int ncmp; /* sign of strnicmp with n */
};

static void case_insensitive(void) {
    static const struct fold_case cases[] = {
        {"ABC", "abd", 3, -1, -1},   {"a", "A", 1, 0, 0},       {"abcX", "ABCY", 3, -1, 0},
        {"", "", 5, 0, 0},           {"", "a", 1, -1, -1},      {"a", "", 1, 1, 1},
        {"Hello", "hELLO", 9, 0, 0}, {"[", "{", 1, -1, -1},     {"abc", "ab", 2, 1, 0},
        {"x", "y", 0, -1, 0},        {"\xc4", "\xe4", 1, -1, -1}, /* not letters in the C locale */
    };
    /* The "[" and "{" row matters because these bytes differ by 0x20, as a letter pair does;
       folding by that bit alone would call them equal. */
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct fold_case *c = &cases[i];
        CHECK_EQ(sign(stricmp(c->a, c->b)), c->cmp);
        CHECK_EQ(sign(strcmpi(c->a, c->b)), c->cmp);
        CHECK_EQ(sign(strnicmp(c->a, c->b, c->n)), c->ncmp);
    }
    /* the result is the difference of the folded bytes */
    CHECK_EQ(stricmp("abc", "ABE"), 'c' - 'e');
    /* The terminator counts as a zero byte, so the result is 'q' - 0 = 113. Folding to upper case
       would give 81 instead. */
    CHECK_EQ(stricmp("Q", ""), 'q');
    /* memicmp compares past zero bytes */
    CHECK_EQ(memicmp("a\0B", "A\0b", 3), 0);
    CHECK_EQ(sign(memicmp("a\0B", "A\0c", 3)), -1);
    CHECK_EQ(memicmp("x", "y", 0), 0);
    CHECK_EQ(strnicmp("a\0x", "a\0y", 3), 0); /* strnicmp stops at the zero */
}

/* A locale whose tables map 0xC4 and 0xE4 to each other: the case
 * functions follow the tables that _ctype addresses. */
static void locale_tables(void) {
    static short tables[3 * 257];
    const short *saved = _ctype;
    /* The loop starts at saved[-1] because the tables are addressed from one element past their
       start, which keeps index -1 (EOF) valid. This is why the entries changed below carry an
       extra 1. */
    for (int i = 0; i < 3 * 257; ++i) tables[i] = saved[i - 1];
    tables[1 + _CT_LOWER_MAP + 0xC4] = 0xE4;
    tables[1 + _CT_UPPER_MAP + 0xE4] = 0xC4;
    _ctype = tables + 1;
    CHECK_EQ(stricmp("\xc4", "\xe4"), 0);
    CHECK_EQ(strnicmp("x\xc4y", "X\xe4Y", 3), 0);
    CHECK_EQ(memicmp("\xe4", "\xc4", 1), 0);
    /* The literal is split because 'a' is a hex digit and would otherwise be read as part of the
       escape. */
    char s[4] = "\xc4" "a";
    strlwr(s);
    CHECK(memcmp(s, "\xe4" "a", 3) == 0);
    strupr(s);
    CHECK(memcmp(s, "\xc4" "A", 3) == 0);
    _ctype = saved;
    CHECK(stricmp("\xc4", "\xe4") < 0);
}

static void conversions(void) {
    char s[32];
    strcpy(s, "a1b");
    CHECK(strupr(s) == s);
    CHECK_STR(s, "A1B");
    /* The characters @ [ ` { sit directly beside the ranges A-Z and a-z, so a range test that is
       off by one would change one of them. */
    strcpy(s, "MiXeD [@`{] 09");
    CHECK(strlwr(s) == s);
    CHECK_STR(s, "mixed [@`{] 09");
    strupr(s);
    CHECK_STR(s, "MIXED [@`{] 09");
    strcpy(s, "");
    CHECK_STR(strupr(s), "");

    static const char *const rev[][2] = {{"abc", "cba"}, {"", ""}, {"a", "a"}, {"ab", "ba"}, {"abcd", "dcba"}};
    for (size_t i = 0; i < 5; ++i) {
        strcpy(s, rev[i][0]);
        CHECK(strrev(s) == s);
        CHECK_STR(s, rev[i][1]);
    }

    /* The count 10 exceeds the string's length 3, so the fill must stop at the zero and leave the
       "zz" behind it alone. */
    memcpy(s, "abc\0zz", 6);
    CHECK(strnset(s, 'x', 10) == s);
    CHECK(memcmp(s, "xxx\0zz", 6) == 0);
    memcpy(s, "abcdef", 7);
    strnset(s, 'y', 2);
    CHECK_STR(s, "yycdef");
    strnset(s, 'q', 0);
    CHECK_STR(s, "yycdef");
    s[0] = 0, s[1] = 'k';
    strnset(s, 'z', 5); /* an empty string is left alone */
    CHECK(s[0] == 0 && s[1] == 'k');
    memcpy(s, "ab\0w", 4);
    CHECK(strset(s, '*') == s);
    CHECK(memcmp(s, "**\0w", 4) == 0);
}

static void swab_cases(void) {
    char d[8];
    memset(d, '=', sizeof d);
    /* With an odd count the last byte has no partner: 'e' is not copied and a zero is stored in
       its place, so 5 bytes are written in total. */
    _swab("abcde", d, 5);
    CHECK(memcmp(d, "badc\0===", 8) == 0);
    memset(d, '=', sizeof d);
    _swab("abcdef", d, 6);
    CHECK(memcmp(d, "badcfe==", 8) == 0);
    memset(d, '=', sizeof d);
    _swab("ab", d, 1);
    CHECK(memcmp(d, "\0=", 2) == 0);
    memset(d, '=', sizeof d);
    /* Zero and negative counts must write nothing. */
    _swab("ab", d, 0);
    _swab("ab", d, -3);
    CHECK(d[0] == '=');
}

static void memccpy_cases(void) {
    char d[16];
    memset(d, '=', sizeof d);
    /* The result points just past the copied 'l', at d + 3. With a limit of 2 below, 'l' is not
       reached, so the result is null although two bytes were copied. */
    CHECK(memccpy(d, "hello", 'l', 10) == d + 3);
    CHECK(memcmp(d, "hel=", 4) == 0);
    memset(d, '=', sizeof d);
    CHECK(memccpy(d, "hello", 'l', 2) == 0);
    CHECK(memcmp(d, "he=", 3) == 0);
    CHECK(memccpy(d, "hello", 'h', 0) == 0);
    CHECK(memccpy(d, "a\0b", 'b', 3) == d + 3); /* zero bytes do not stop it */
    CHECK(memcmp(d, "a\0b=", 4) == 0);
    /* The int argument is reduced to unsigned char, so 0x1e4 matches the byte 0xE4. */
    CHECK(memccpy(d, "\xe4x", 0x1e4, 2) == d + 1);
}

static void duplicate(void) {
    char *p = strdup("duplicate me");
    CHECK(p != 0);
    CHECK_STR(p, "duplicate me");
    free(p);
    p = strdup("");
    CHECK(p != 0 && p[0] == 0);
    free(p);
}

static int cmp_int(const void *a, const void *b) {
    int x = *(const int *)a, y = *(const int *)b;
    /* Two comparisons instead of x - y, which could overflow for operands far apart. */
    return (x > y) - (x < y);
}

static void linear_search(void) {
    /* Three of the eight slots are in use; _lsearch needs the spare room because it appends a
       missing key and raises count. */
    int table[8] = {5, 3, 9};
    unsigned count = 3;
    int key = 9;
    CHECK(_lfind(&key, table, &count, sizeof(int), cmp_int) == &table[2]);
    key = 4;
    CHECK(_lfind(&key, table, &count, sizeof(int), cmp_int) == 0);
    CHECK_EQ(count, 3);
    int *added = _lsearch(&key, table, &count, sizeof(int), cmp_int);
    CHECK(added == &table[3]);
    CHECK_EQ(count, 4);
    CHECK_EQ(table[3], 4);
    CHECK(_lsearch(&key, table, &count, sizeof(int), cmp_int) == &table[3]);
    CHECK_EQ(count, 4);
    unsigned none = 0;
    CHECK(_lfind(&key, table, &none, sizeof(int), cmp_int) == 0);

    /* duplicates: the first match */
    int dup[4] = {1, 7, 7, 2};
    unsigned four = 4;
    key = 7;
    CHECK(_lfind(&key, dup, &four, sizeof(int), cmp_int) == &dup[1]);
}

static void binary_search(void) {
    int sorted[9] = {1, 3, 5, 7, 9, 11, 13, 15, 17};
    for (int n = 0; n <= 9; ++n)
        for (int key = 0; key <= 18; ++key) {
            int *p = bsearch(&key, sorted, (size_t)n, sizeof(int), cmp_int);
            /* The first n elements are the odd numbers up to 2n - 1. For n = 3 the keys 1, 3 and 5
               are found, while 7 and the even keys give null. */
            int want = (key & 1) && key <= 2 * n - 1;
            CHECK(want ? p && *p == key : p == 0);
        }
}

static void arithmetic(void) {
    CHECK_EQ(abs(-5), 5);
    CHECK_EQ(abs(5), 5);
    CHECK_EQ(abs(0), 0);
    CHECK_EQ(abs(INT_MIN), INT_MIN);
    /* Rows hold dividend, divisor, quotient and remainder. Division truncates toward zero, so the
       remainder takes the dividend's sign: -7 / 2 is -3 with remainder -1. INT_MIN / -1 does not
       fit an int and is expected to wrap instead of trapping. */
    static const int divs[][4] = {{7, 2, 3, 1},    {-7, 2, -3, -1}, {7, -2, -3, 1},
                                  {-7, -2, 3, -1}, {0, 5, 0, 0},    {INT_MIN, -1, INT_MIN, 0},
                                  {INT_MIN, 1, INT_MIN, 0}, {INT_MAX, -1, -INT_MAX, 0}};
    for (size_t i = 0; i < sizeof divs / sizeof divs[0]; ++i) {
        div_t r = div(divs[i][0], divs[i][1]);
        CHECK_EQ(r.quot, divs[i][2]);
        CHECK_EQ(r.rem, divs[i][3]);
    }
}

int main(void) {
    case_insensitive();
    locale_tables();
    conversions();
    swab_cases();
    memccpy_cases();
    duplicate();
    linear_search();
    binary_search();
    arithmetic();
    return TEST_DONE();
}
