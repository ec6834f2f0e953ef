/* The ISO C string functions against byte-by-byte references: offsets
 * 0..15 and lengths 0..64 and beyond for the vector paths, strings that end
 * at the last byte of a page, and a table of cases for the others. */
#include <string.h>
#include "harness.h"

/* Tests the ISO string functions in two ways: sweeps over alignments and lengths, and small tables
   or single calls with known answers. The sweeps build their strings with make_string, plant a
   marker byte, check the result and put the old byte back before the next position. They return -1
   or the id of their first failing case, which main compares with -1; the other routines report
   through the harness directly. a_buf and b_buf are shared and rebuilt for each case. */
#define AREA 4096
static char a_buf[AREA], b_buf[AREA];

static const size_t lengths[] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
    26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
    50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 127, 128, 129, 255, 256, 257,
    300, 511, 512, 513, 1000, 2000};
#define NLENGTHS (sizeof lengths / sizeof lengths[0])

/* Writes n letters and a terminator, so s needs n + 1 bytes. Only 'a' to 'z' occur, and the
   callers rely on this: '#', '!', '~' and 0xE4 are found only where they were planted. Equal
   lengths give equal strings, which sweep_compare uses. */
static void make_string(char *s, size_t n) {
    for (size_t i = 0; i < n; ++i) s[i] = (char)('a' + (i * 7 + n) % 26);
    s[n] = 0;
}

/* Offsets 3 and 12 with length 257 give 3120257; n must stay below 10000 to keep the fields apart. */
static int case_id(size_t a, size_t b, size_t n) { return (int)(a * 1000000 + b * 10000 + n); }

static int sign(int r) { return r < 0 ? -1 : r > 0; }

static int sweep_length_and_find(void) {
    int first_bad = -1;
    for (size_t off = 0; off < 16; ++off)
        for (size_t li = 0; li < NLENGTHS; ++li) {
            size_t n = lengths[li];
            char *s = a_buf + off;
            make_string(s, n);
            s[n + 1] = '#'; /* past the terminator: never found */
            int bad = strlen(s) != n;
            bad |= strchr(s, '#') != 0 || strrchr(s, '#') != 0;
            /* The terminator belongs to the string, so a search for 0 must return its address and
               not null. */
            bad |= strchr(s, 0) != s + n || strrchr(s, 0) != s + n;
            /* Short strings are tried at every position, longer ones at about a dozen: n = 2000
               gives a step of 154 and 13 positions. */
            size_t step = n <= 64 ? 1 : n / 13 + 1;
            for (size_t at = 0; at < n && !bad; at += step) {
                char keep = s[at];
                s[at] = (char)0xE4;
                /* The argument is converted to char before the search, so 0xE4 and 0x1E4 must both
                   match the stored byte, even where char is signed. */
                bad |= strchr(s, 0xE4) != s + at || strchr(s, 0x1E4) != s + at;
                bad |= strrchr(s, 0xE4) != s + at;
                s[at] = keep;
            }
            /* Two equal marks need two positions. strchr must return the first and strrchr the
               last. */
            if (n >= 2) {
                s[0] = s[n - 1] = '!';
                bad |= strchr(s, '!') != s || strrchr(s, '!') != s + n - 1;
            }
            if (bad && first_bad < 0) first_bad = case_id(off, 0, n);
        }
    return first_bad;
}

static int sweep_compare(void) {
    int first_bad = -1;
    for (size_t ao = 0; ao < 16; ++ao)
        for (size_t bo = 0; bo < 16; ++bo)
            for (size_t li = 0; li < NLENGTHS; ++li) {
                size_t n = lengths[li];
                char *a = a_buf + ao, *b = b_buf + bo;
                make_string(a, n);
                make_string(b, n);
                a[n + 1] = 'p', b[n + 1] = 'q'; /* past the terminators */
                /* The limit n + 5 reaches beyond the terminators, where the strings differ, so
                   strncmp must stop at the zero. */
                int bad = strcmp(a, b) != 0 || strncmp(a, b, n + 5) != 0;
                size_t step = n <= 64 ? 1 : n / 11 + 1;
                for (size_t at = 0; at < n && !bad; at += step) {
                    char keep = a[at];
                    a[at] = (char)0x80, b[at] = 0x01; /* unsigned: a is above b */
                    bad |= sign(strcmp(a, b)) != 1 || sign(strcmp(b, a)) != -1;
                    /* With a limit of at, the differing byte lies just outside the range and the
                       result must be 0. */
                    bad |= sign(strncmp(a, b, n)) != 1 || strncmp(a, b, at) != 0;
                    b[at] = 0; /* b ends early: b is below a */
                    bad |= sign(strcmp(a, b)) != 1 || sign(strcmp(b, a)) != -1;
                    a[at] = b[at] = keep;
                }
                if (bad && first_bad < 0) first_bad = case_id(ao, bo, n);
            }
    return first_bad;
}

static int sweep_copy(void) {
    int first_bad = -1;
    for (size_t so = 0; so < 16; ++so)
        for (size_t d0 = 0; d0 < 16; ++d0)
            for (size_t li = 0; li < NLENGTHS; ++li) {
                size_t n = lengths[li];
                /* strcat doubles the length, so with this limit at most 2 * 1000 + 40 = 2040 bytes
                   of b_buf are prepared. */
                if (n > 1000) continue;
                char *s = a_buf + so, *d = b_buf + d0;
                make_string(s, n);
                memset(b_buf, '=', 2 * n + 40);
                /* d[n + 1] is the first byte after the copied terminator. It has to be checked
                   before the strcat below, which overwrites it when n is above zero. */
                int bad = strcpy(d, s) != d || strcmp(d, s) != 0 || d[n + 1] != '=';
                /* The appended text must begin on the old terminator at d[n], so the length
                   becomes 2n and the second half equals s. */
                bad |= strcat(d, s) != d || strlen(d) != 2 * n || strncmp(d + n, s, n) != 0;
                bad |= d[2 * n + 1] != '=';
                if (bad && first_bad < 0) first_bad = case_id(so, d0, n);
            }
    return first_bad;
}

/* Strings that end at the last byte before an inaccessible page. */
static void page_end(void) {
    void *pa, *pb;
    CHECK_EQ(DosAllocMem(&pa, 2 * ZH_PAGE_SIZE, PAG_READ | PAG_WRITE), 0);
    CHECK_EQ(DosAllocMem(&pb, 2 * ZH_PAGE_SIZE, PAG_READ | PAG_WRITE), 0);
    /* Only the first page of each pair is committed, so a read beyond the terminator of a faults
       instead of giving a wrong result. */
    CHECK_EQ(DosSetMem(pa, ZH_PAGE_SIZE, PAG_COMMIT | PAG_READ | PAG_WRITE), 0);
    CHECK_EQ(DosSetMem(pb, ZH_PAGE_SIZE, PAG_COMMIT | PAG_READ | PAG_WRITE), 0);
    char *end_a = (char *)pa + ZH_PAGE_SIZE, *end_b = (char *)pb + ZH_PAGE_SIZE;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    int bad = 0;
    for (size_t n = 0; n < 300; ++n)
        for (size_t skew = 0; skew < 16; ++skew) {
            char *a = end_a - n - 1;      /* its terminator is the page's last byte */
            char *b = end_b - n - 1 - skew; /* near its page end, another offset */
            char *c = b_buf + 64 + skew;  /* far from any page end */
            make_string(a, n);
            memcpy(b, a, n + 1);
            bad |= strcpy(c, a) != c || strcmp(c, a) != 0 || strcmp(a, c) != 0;
            bad |= strcmp(a, b) != 0 || strcmp(b, a) != 0 || strncmp(a, b, n + 9) != 0;
            bad |= strlen(a) != n || strchr(a, '#') != 0 || strrchr(a, '#') != 0;
            bad |= strchr(a, 0) != a + n;
            /* Every character of a is in letters and none is '#', so both span functions run to
               the terminator in the page's last byte. */
            bad |= strspn(a, letters) != n || strcspn(a, "#") != n || strstr(a, "##") != 0;
            if (n) {
                /* '~' sorts above the letters and replaces the last character, so the comparison
                   must get through the whole string before it finds the difference. An empty
                   string has no such character. */
                c[n - 1] = b[n - 1] = '~';
                bad |= sign(strcmp(a, c)) != -1 || sign(strcmp(c, a)) != 1;
                bad |= sign(strcmp(a, b)) != -1 || sign(strcmp(b, a)) != 1;
            }
        }
    CHECK_EQ(bad, 0);
    DosFreeMem(pa);
    DosFreeMem(pb);
}

struct span_case {
    const char *s, *set;
    size_t spn, cspn;
};

static void spans(void) {
    static const struct span_case cases[] = {
        {"", "", 0, 0},
        {"abc", "", 0, 3},
        {"abc", "a", 1, 0},
        {"abcabd", "abc", 5, 0},
        {"hello, world", " ,", 0, 5},
        {"  x", " ", 2, 0},
        {"xyz", "zyx", 3, 0},
        {"\xe4\xe4z", "\xe4", 2, 0},
        {"abc", "c", 0, 2},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        CHECK_EQ(strspn(cases[i].s, cases[i].set), cases[i].spn);
        CHECK_EQ(strcspn(cases[i].s, cases[i].set), cases[i].cspn);
        const char *p = strpbrk(cases[i].s, cases[i].set);
        size_t c = cases[i].cspn;
        /* strpbrk is derived from cspn: in "hello, world" the count 5 leads to the comma, so s + 5
           is expected. If the count leads to the terminator, null is expected. */
        CHECK(p == (cases[i].s[c] ? cases[i].s + c : 0));
    }
}

struct str_case {
    const char *hay, *needle;
    int at; /* -1: not found */
};

static void substrings(void) {
    static const struct str_case cases[] = {
        {"", "", 0},        {"abc", "", 0},          {"", "a", -1},        {"abc", "abc", 0},
        {"abc", "abcd", -1}, {"aab", "ab", 1},       {"ababac", "abac", 2}, {"hello", "lo", 3},
        {"hello", "ol", -1}, {"aaaaaaaab", "aab", 6}, {"xx\xe4y", "\xe4y", 2},
    };
    /* In "ababac" the needle "abac" fails on its fourth character, and the match at 2 starts
       inside that failed attempt, so a search that skips the characters already compared would
       miss it. An empty needle matches at 0, even in an empty string. */
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const char *p = strstr(cases[i].hay, cases[i].needle);
        CHECK(p == (cases[i].at < 0 ? 0 : cases[i].hay + cases[i].at));
    }
}

static void bounded(void) {
    static volatile size_t zero = 0, three = 3; /* lengths the compiler does not judge */
    char d[16];
    memset(d, '=', sizeof d);
    CHECK(strncpy(d, "abc", 6) == d);
    CHECK(memcmp(d, "abc\0\0\0==", 8) == 0); /* zero padding to n */
    memset(d, '=', sizeof d);
    strncpy(d, "abcdef", three);
    CHECK(memcmp(d, "abc===", 6) == 0); /* no terminator when src is longer */
    /* A count of zero writes nothing, not even a terminator, so the 'a' stays. */
    strncpy(d, "", zero);
    CHECK(d[0] == 'a');

    strcpy(d, "ab");
    /* The count limits the characters taken from the source; the terminator comes on top, so 3
       bytes are written here. */
    CHECK(strncat(d, "cdef", 2) == d);
    CHECK_STR(d, "abcd");
    /* A count above the source length adds no zero padding, unlike strncpy. */
    strncat(d, "xy", 10);
    CHECK_STR(d, "abcdxy");
    strncat(d, "zzz", 0);
    CHECK_STR(d, "abcdxy");

    CHECK_EQ(strncmp("abc", "abd", 2), 0);
    CHECK_EQ(sign(strncmp("abc", "abd", 3)), -1);
    CHECK_EQ(strncmp("abc", "ab", 0), 0);
    /* "ab" ends first, and its zero compares below 'c'; the limit 5 is not reached. */
    CHECK_EQ(sign(strncmp("ab", "abc", 5)), -1);
    CHECK_EQ(strcmp("", ""), 0);
    /* Bytes compare as unsigned: 0xFF is 255 and lies above 'a', where a signed char would be -1. */
    CHECK_EQ(sign(strcmp("\xff", "a")), 1);
}

int main(void) {
    CHECK_EQ(sweep_length_and_find(), -1);
    CHECK_EQ(sweep_compare(), -1);
    CHECK_EQ(sweep_copy(), -1);
    page_end();
    spans();
    substrings();
    bounded();
    return TEST_DONE();
}
