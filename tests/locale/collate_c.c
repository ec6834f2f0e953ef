/* Collation in the C locale: strcoll, strxfrm and the collation queries. */
#include <locale.h>
#include <string.h>
#include "harness.h"

/* With no setlocale call the program stays in the C locale, where order is plain byte value, so
   the expected answers follow from character codes alone. The comparison cases reduce strcoll's
   result to its sign, and "\xE4" sorting after "z" shows that bytes count as unsigned. The other
   tests cover strxfrm's buffer handling and the query functions, which hand back their character
   lists through a pointer. */
static void test_compare(void) {
    static const struct { const char *a, *b; int sign; } cases[] = {
        {"abc", "abd", -1}, {"abd", "abc", 1}, {"abc", "abc", 0}, {"", "a", -1},
        {"a", "", 1}, {"\xE4", "z", 1}, {"Z", "a", -1}, {"ab", "abc", -1},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        int r = strcoll(cases[i].a, cases[i].b);
        CHECK_EQ(r < 0 ? -1 : r > 0, cases[i].sign);
    }
    /* the same pointer is equal without being read */
    const char *bogus = (const char *)16;
    CHECK_EQ(strcoll(bogus, bogus), 0);
}

static void test_xfrm(void) {
    char buf[8];
    memset(buf, 'q', sizeof buf);
    /* The return value is the full length needed, 5, even though only two characters and the zero
       fit in 3 bytes; the fourth byte stays untouched. */
    CHECK_EQ((long)strxfrm(buf, "hello", 3), 5);
    CHECK_STR(buf, "he");
    CHECK_EQ(buf[3], 'q');
    CHECK_EQ((long)strxfrm(NULL, "hello", 0), 5);
    memset(buf, 'q', sizeof buf);
    CHECK_EQ((long)strxfrm(buf, "hi", 8), 2);
    CHECK_STR(buf, "hi");
    /* The buffer was filled with 'q', so a zero here means the space after the text was padded to
       the given size. */
    CHECK_EQ(buf[7], 0);
}

static void test_queries(void) {
    wchar_t *l = 0;
    CHECK_EQ(maxcoll(), 255);
    CHECK_EQ(collorder(&l), 256);
    for (int i = 0; i < 256; ++i)
        if (l[i] != i) { CHECK_EQ(l[i], i); break; }
    CHECK_EQ(collequiv('a', &l), 1);
    CHECK_EQ(*l, 'a');
    CHECK_EQ(collequiv(256, &l), -1);
    CHECK_EQ(collequiv(-1, &l), -1);
    CHECK_EQ(collrange('a', 'c', &l), 3);
    CHECK_EQ(*l, 'a');
    /* A reversed range is empty, not an error. */
    CHECK_EQ(collrange('c', 'a', &l), 0);
    /* The upper end is cut to 255, leaving 256 - 97 = 159 characters. */
    CHECK_EQ(collrange('a', 300, &l), 256 - 'a');
    CHECK_EQ(ismccollel('a'), 0);
    CHECK_EQ(ismccollel(256), -1);
    CHECK(colltostr('a') == NULL);
    CHECK_EQ(strtocoll("ab"), 0xFFFF);
    CHECK_EQ(strtocoll("a"), 'a');
    CHECK_EQ(strtocoll(""), 0xFFFF);
    char empty[] = "", text[] = "xy";
    char *p = empty;
    CHECK_EQ(getmccoll(&p), 0);
    CHECK(p == empty);
    p = text;
    CHECK_EQ(getmccoll(&p), 'x');
    CHECK(p == text + 1);
    wchar_t wt[] = {'q', 0x1234, 0};
    wchar_t *pw = wt;
    CHECK_EQ(getwmccoll(&pw), 'q');
    CHECK(pw == wt + 1);
    CHECK_EQ(getwmccoll(&pw), 0xFFFF); /* above the locale's highest character */
}

int main(void) {
    test_compare();
    test_xfrm();
    test_queries();
    return TEST_DONE();
}
