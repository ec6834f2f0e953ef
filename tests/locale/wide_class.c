/* Wide-character classes and case mapping: below 256 from _ctype, above 256
 * from the page tables of the current character-class object (installed
 * here through the exported mirrors), and wctype, iswctype and cclass
 * against each other. */
#include <ctype.h>
#include <wchar.h>
#include <wctype.h>
#include "harness.h"

typedef int (*WideFn)(wint_t);
static const struct { const char *name; WideFn fn; int bit; } kClasses[] = {
    {"alnum", iswalnum, 0x0800}, {"alpha", iswalpha, 0x0100}, {"blank", iswblank, 0x1000},
    {"cntrl", iswcntrl, 0x0020}, {"digit", iswdigit, 0x0002}, {"graph", iswgraph, 0x0200},
    {"lower", iswlower, 0x0040}, {"print", iswprint, 0x0400}, {"punct", iswpunct, 0x0010},
    {"space", iswspace, 0x0008}, {"upper", iswupper, 0x0080}, {"xdigit", iswxdigit, 0x0001},
};
#define NCLASSES (int)(sizeof kClasses / sizeof kClasses[0])

static void c_locale_classes(void) {
    for (int k = 0; k < NCLASSES; ++k) {
        wctype_t mask = wctype(kClasses[k].name);
        CHECK_EQ(mask, kClasses[k].bit);
        wchar_t *members = 0;
        int count = cclass(kClasses[k].name, &members);
        int wrong = 0, n = 0;
        for (int c = -1; c <= 255; ++c) {
            int want = _ctype[c] & kClasses[k].bit;
            if (kClasses[k].fn((wint_t)c) != want) wrong++;
            if ((iswctype((wint_t)c, mask) != 0) != (want != 0)) wrong++;
            if (c >= 0 && want) {
                if (!members || n >= count || members[n] != c) wrong++;
                n++;
            }
        }
        CHECK_EQ(wrong, 0);
        CHECK_EQ(count, n);
        if (members && count > 0) CHECK_EQ(members[count], 0);
        /* no class of the C locale reaches beyond 255 */
        CHECK_EQ(kClasses[k].fn(0x100) | kClasses[k].fn(0x391) | kClasses[k].fn(0xFFFF), 0);
        CHECK_EQ(kClasses[k].fn(WEOF), 0);
    }
    wchar_t *p = 0;
    CHECK_EQ(cclass("digit", &p), 10);
    CHECK(p && memcmp(p, L"0123456789", 11 * sizeof(wchar_t)) == 0);
    CHECK_EQ(cclass("Digit", &p), -1);
    CHECK_EQ(cclass("", &p), -1);
    CHECK_EQ(wctype("vowel"), 0);
    CHECK_EQ(wctype("ALPHA"), 0);
    CHECK_EQ(iswctype('A', wctype("upper")), isupper('A'));
    CHECK_EQ(iswctype('a', 0), 0);
}

static void c_locale_case(void) {
    static const struct { wint_t in, up, low; } kCases[] = {
        {'a', 'A', 'a'}, {'Z', 'Z', 'z'}, {'5', '5', '5'}, {0xE4, 0xE4, 0xE4},
        {0x100, 0x100, 0x100}, {0x3B1, 0x3B1, 0x3B1}, {0xFFFF, 0xFFFF, 0xFFFF}, {WEOF, WEOF, WEOF},
    };
    for (unsigned i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        CHECK_EQ(towupper(kCases[i].in), kCases[i].up);
        CHECK_EQ(towlower(kCases[i].in), kCases[i].low);
    }
    /* results are 16-bit wide characters */
    CHECK_EQ(towupper(0x10061), 0x0061);
}

/* A Greek page: capitals 0x391-0x3A9, small letters 0x3B1-0x3C9. */
static unsigned char idx[256];
static unsigned int masks[2 * 256];
static unsigned short upper_pages[2 * 256], lower_pages[2 * 256];
/* extension bits, with a neighbour below that no lookup may read */
static struct { unsigned short below; unsigned short bits[256]; } ext = {0xFFFF, {0}};

static void page_tables(void) {
    idx[0x03] = 1;
    for (int i = 0; i < 256; ++i) {
        unsigned wc = 0x300 + i;
        upper_pages[256 + i] = lower_pages[256 + i] = (unsigned short)wc;
        if (wc >= 0x391 && wc <= 0x3A9) {
            masks[256 + i] = 0x0F80;
            lower_pages[256 + i] = (unsigned short)(wc + 0x20);
        }
        if (wc >= 0x3B1 && wc <= 0x3C9) {
            masks[256 + i] = 0x0F40;
            upper_pages[256 + i] = (unsigned short)(wc - 0x20);
        }
    }
    ext.bits['a'] = ext.bits['e'] = ext.bits['i'] = 1;

    _ctype_ctypeidx = idx;
    _ctype_mask = masks;
    _ctype_upperidx = _ctype_loweridx = idx;
    _ctype_upper = upper_pages;
    _ctype_lower = lower_pages;

    CHECK(iswupper(0x391) && iswalpha(0x391) && !iswlower(0x391));
    CHECK(iswlower(0x3B1) && iswalnum(0x3B1) && iswprint(0x3B1) && !iswdigit(0x3B1));
    CHECK_EQ(iswalpha(0x3B1), 0x0100);
    CHECK_EQ(iswalpha(0x3FF), 0);        /* on the page, no class */
    CHECK_EQ(iswalpha(0x491), 0);        /* no page */
    CHECK_EQ(iswalpha(0x10391), 0);      /* not a 16-bit character */
    CHECK_EQ(iswctype(0x391, wctype("upper")), 0x0080);
    CHECK_EQ(iswctype(0x391, wctype("lower")), 0);
    CHECK_EQ(iswctype(0x491, wctype("upper")), 0);
    CHECK_EQ(towupper(0x3B1), 0x391);
    CHECK_EQ(towlower(0x391), 0x3B1);
    CHECK_EQ(towupper(0x391), 0x391);
    CHECK_EQ(towupper(0x491), 0x491);
    CHECK_EQ(towupper('q'), 'Q');        /* below 256 still from _ctype */
    CHECK_EQ(iswalpha('q'), 0x0100);

    /* extension classes: masks above 0x8000 test _ctype_cmask */
    CHECK_EQ(iswctype('a', 0x10000), 0);  /* no extension table */
    _ctype_cmask = ext.bits;
    CHECK_EQ(iswctype('a', 0x10000), 1);
    CHECK_EQ(iswctype('b', 0x10000), 0);
    CHECK_EQ(iswctype('a', 0x20000), 0);
    CHECK_EQ(iswctype(WEOF, 0x10000), 0);
    CHECK_EQ(iswctype('a', 0x8000), 0);   /* 0x8000 is still a _ctype mask */

    _ctype_ctypeidx = _ctype_upperidx = _ctype_loweridx = 0;
    _ctype_mask = 0;
    _ctype_upper = _ctype_lower = _ctype_cmask = 0;
    CHECK_EQ(iswupper(0x391), 0);
    CHECK_EQ(towlower(0x391), 0x391);
}

int main(void) {
    c_locale_classes();
    c_locale_case();
    page_tables();
    return TEST_DONE();
}
