/* The ISO C99 and POSIX functions beyond the library's own interface:
 * integer utilities, rand, the POSIX string functions and the wide-string
 * and wide-memory functions, each family as a table of cases. */
#include <inttypes.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>
#include "harness.h"

/* Checks arithmetic, random, string and wide-character functions against literal results, mostly
   one row or one call per edge case. The groups share no variables, but rand() keeps hidden state:
   random_numbers() has to be the first to touch the generator, because its opening loop relies on
   the seed a program starts with. */
static void integer_utilities(void)
{
    /* Quotients are cut toward zero and the remainder takes the sign of the numerator: -7 / 2 is
       -3 with -1 left, as 2 * -3 - 1 = -7. LLONG_MIN / -1 has no representable quotient; this
       library is expected to return LLONG_MIN and 0. */
    static const struct { long long num, den, quot, rem; } divs[] = {
        {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {0, 5, 0, 0},
        {LLONG_MIN, -1, LLONG_MIN, 0}, {LLONG_MAX, 1, LLONG_MAX, 0}, {1000000000000LL, 7, 142857142857LL, 1},
    };
    for (unsigned i = 0; i < sizeof divs / sizeof divs[0]; ++i) {
        lldiv_t d = lldiv(divs[i].num, divs[i].den);
        CHECK_EQ(d.quot, divs[i].quot);
        CHECK_EQ(d.rem, divs[i].rem);
        imaxdiv_t m = imaxdiv(divs[i].num, divs[i].den);
        CHECK_EQ(m.quot, divs[i].quot);
        CHECK_EQ(m.rem, divs[i].rem);
    }
    ldiv_t l = ldiv(-7L, 2L);
    CHECK_EQ(l.quot, -3);
    CHECK_EQ(l.rem, -1);
    l = ldiv(LONG_MIN, -1L);
    CHECK_EQ(l.quot, LONG_MIN);
    CHECK_EQ(labs(-5L), 5);
    /* The positive counterpart does not fit in a long, so the value is expected back unchanged. */
    CHECK_EQ(labs(LONG_MIN), LONG_MIN);
    CHECK_EQ(llabs(-5000000000LL), 5000000000LL);
    CHECK_EQ(imaxabs(INTMAX_MIN + 1), INTMAX_MAX);
}

static void random_numbers(void)
{
    /* the generator's first values from seed 1, and the same after srand(1) */
    static const int first[] = {16838, 5758, 10113, 17515, 31051};
    /* Must run before srand or another rand call, as it tests the default seed. */
    for (unsigned i = 0; i < 5; ++i) CHECK_EQ(rand(), first[i]);
    srand(1);
    for (unsigned i = 0; i < 5; ++i) CHECK_EQ(rand(), first[i]);
    srand(12345);
    int a = rand(), b = rand();
    srand(12345);
    CHECK_EQ(rand(), a);
    CHECK_EQ(rand(), b);
    /* Gathers 100000 comparisons into one flag, so that a bad generator is reported once. */
    int in_range = 1;
    for (int i = 0; i < 100000; ++i) {
        int r = rand();
        if (r < 0 || r > RAND_MAX) in_range = 0;
    }
    CHECK(in_range);
}

static void posix_strings(void)
{
    static const struct { const char *s; size_t max, len; } lens[] = {
        {"", 0, 0}, {"", 5, 0}, {"abc", 0, 0}, {"abc", 2, 2}, {"abc", 3, 3}, {"abc", 10, 3},
    };
    for (unsigned i = 0; i < sizeof lens / sizeof lens[0]; ++i) CHECK_EQ(strnlen(lens[i].s, lens[i].max), lens[i].len);

    /* at is the offset of the match, or -1 for none. The lengths are passed separately, so a zero
       byte is ordinary data: "\0c" is found at 2 inside "ab\0cd". */
    static const struct { const char *hay; size_t n; const char *needle; size_t m; int at; } finds[] = {
        {"hello world", 11, "world", 5, 6}, {"hello", 5, "", 0, 0}, {"aaab", 4, "aab", 3, 1}, {"abc", 3, "abcd", 4, -1},
        {"abcabc", 6, "cab", 3, 2}, {"ab\0cd", 5, "\0c", 2, 2}, {"xyz", 3, "q", 1, -1}, {"", 0, "", 0, 0},
        {"abcd", 3, "cd", 2, -1},  /* the length bounds the search, not the terminator */
    };
    for (unsigned i = 0; i < sizeof finds / sizeof finds[0]; ++i) {
        char *p = memmem(finds[i].hay, finds[i].n, finds[i].needle, finds[i].m);
        CHECK_EQ(p ? p - finds[i].hay : -1, finds[i].at);
    }

    /* text is an array because strtok_r writes terminators into it. Leading, doubled and trailing
       commas yield no empty tokens, which leaves three. */
    char buf[32], *save = NULL, text[] = ",,a,bc,,d,";
    const char *want[] = {"a", "bc", "d"};
    unsigned k = 0;
    for (char *t = strtok_r(text, ",", &save); t; t = strtok_r(NULL, ",", &save), ++k)
        CHECK(k < 3 && strcmp(t, want[k]) == 0);
    CHECK_EQ(k, 3);
    CHECK(strtok_r(NULL, ",", &save) == NULL);

    char *end = stpcpy(buf, "abc");
    CHECK(end == buf + 3 && strcmp(buf, "abc") == 0);
    /* stpcpy returns the address of the terminator, so the next copy can start there without
       measuring the string again. */
    end = stpcpy(end, "de");
    CHECK_STR(buf, "abcde");
    memset(buf, 'x', sizeof buf);
    end = stpncpy(buf, "ab", 5);
    /* The copy is padded with zeros up to the limit of 5 and the result points at the first of
       them; byte 5 keeps its filler. */
    CHECK(end == buf + 2 && memcmp(buf, "ab\0\0\0x", 6) == 0);
    end = stpncpy(buf, "abcdef", 3);
    CHECK(end == buf + 3 && memcmp(buf, "abc\0", 3) == 0);
}

static void wide_strings(void)
{
    wchar_t a[32], b[] = {'h', 'i', 0x3042, 0};
    CHECK_EQ(wcslen(b), 3);
    CHECK_EQ(wcsnlen(b, 2), 2);
    wcscpy(a, b);
    CHECK(wcscmp(a, b) == 0);
    wcscat(a, L"yo");
    CHECK_EQ(wcslen(a), 5);
    CHECK(wcscmp(a, b) > 0 && wcscmp(b, a) < 0);
    CHECK(wcscmp(L"\xFFFF", L"a") > 0);      /* wide characters compare unsigned */
    CHECK(wcsncmp(L"abcd", L"abcz", 3) == 0 && wcsncmp(L"abcd", L"abcz", 4) < 0);
    wcsncat(a, L"12345", 2);
    CHECK_EQ(wcslen(a), 7);
    /* a now holds 3 + 2 + 2 = 7 characters, and a search for 0 finds the terminator at index 7. */
    CHECK(wcschr(a, 0x3042) == a + 2 && wcschr(a, 'q') == NULL && wcschr(a, 0) == a + 7);
    CHECK(wcsrchr(L"abca", 'a') != NULL && wcsrchr(L"abca", 'a')[1] == 0);
    CHECK_EQ(wcsspn(L"aabbc", L"ab"), 4);
    CHECK_EQ(wcscspn(L"xyzab", L"ba"), 3);
    CHECK(wcspbrk(L"xyz", L"ab") == NULL);
    const wchar_t *hay = L"find the needle";
    CHECK(wcsstr(hay, L"needle") == hay + 9 && wcsstr(hay, L"pin") == NULL && wcsstr(hay, L"") == hay);
    wchar_t n[8];
    for (int i = 0; i < 8; ++i) n[i] = 'x';
    wcsncpy(n, L"ab", 5);
    CHECK(n[0] == 'a' && n[2] == 0 && n[4] == 0 && n[5] == 'x');
    /* The two calls depend on their order: the first sets save and the second goes on from it. */
    wchar_t toks[] = L"  one two  ", *save, *t1 = wcstok(toks, L" ", &save), *t2 = wcstok(NULL, L" ", &save);
    CHECK(t1 && wcscmp(t1, L"one") == 0 && t2 && wcscmp(t2, L"two") == 0 && wcstok(NULL, L" ", &save) == NULL);
    wchar_t *d = wcsdup(b);
    CHECK(d && wcscmp(d, b) == 0);
    free(d);

    wchar_t m[6];
    wmemset(m, 0xBEEF, 6);
    CHECK(m[0] == 0xBEEF && m[5] == 0xBEEF);
    wmemcpy(m, L"abc", 3);
    CHECK(wmemcmp(m, L"abc", 3) == 0 && wmemcmp(m, L"abd", 3) < 0);
    /* Source and target overlap; a plain copy from the front would overwrite 'b' before reading it
       and spread 'a' over the block. */
    wmemmove(m + 1, m, 3);
    CHECK(wmemcmp(m, L"aabc", 4) == 0);
    CHECK(wmemchr(m, 'c', 6) == m + 3 && wmemchr(m, 'z', 6) == NULL);
}

static void wide_conversions(void)
{
    char mb[8];
    mbstate_t st = 0;
    CHECK_EQ(wcrtomb(mb, L'A', &st), 1);
    CHECK_EQ(mb[0], 'A');
    /* With no buffer the character is ignored and the call acts as if converting the terminator,
       hence 1. */
    CHECK_EQ(wcrtomb(NULL, L'A', &st), 1);
    CHECK_EQ(btowc('z'), L'z');
    CHECK(btowc(-1) == WEOF);
    const wchar_t *src = L"ok!";
    char out[8];
    CHECK_EQ(wcsrtombs(out, &src, sizeof out, &st), 3);
    /* The source pointer becomes null once the terminator has been converted, which tells a
       finished string from a full buffer. */
    CHECK(src == NULL && strcmp(out, "ok!") == 0);
    CHECK_EQ(wctomb(mb, L'q'), 1);
    CHECK_EQ(wcstombs(out, L"hey", sizeof out), 3);
    CHECK_STR(out, "hey");
    CHECK_EQ(towctrans(L'a', wctrans("toupper")), L'A');
    CHECK_EQ(towctrans(L'Q', wctrans("tolower")), L'q');
    CHECK_EQ(wctrans("sideways"), 0);
    /* A mapping of 0, as returned for an unknown name, leaves the character as it is. */
    CHECK_EQ(towctrans(L'a', 0), L'a');
}

int main(void)
{
    integer_utilities();
    random_numbers();
    posix_strings();
    wide_strings();
    wide_conversions();
    return TEST_DONE();
}
