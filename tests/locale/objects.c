/* The locale records as a locale module sees them: the built-in C locale at
 * its fixed offsets, the LocaleObject init, the character map's
 * wide-to-multibyte methods used inside the library, and the refresh of the
 * exported mirrors from the current objects. */
#include <ctype.h>
#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <variant.h>
#include <wchar.h>
#include <wctype.h>
#include "harness.h"
#include "lcpeek.h"

/* Checks the library's locale records through raw byte offsets, with pointers taken as 4 bytes
   wide. main starts from the current LocaleObject, hands each of its nine category objects to a
   function that reads its fields, then runs the LocaleObject init on a partial copy. The later
   tests patch copies of the objects and swap them in through the Current... pointers to see which
   method or field the public functions and exported mirrors use. These tests share the library's
   global state, so each one that swaps a pointer must put it back, and the refresh tests must also
   refresh once more, before the next test runs. */
extern char *_tzname[2];
extern long _timezone;
extern int _daylight;

/* The slot at byte 56 is assigned as well as read. Tests that point it at their own table save the
   old pointer first and restore it at the end. */
#define LEAD_TABLE (*(unsigned char **)((char *)_PGLOBAL_PTR + 56))
/* The object a current-object pointer of the library points at. */
static void *current_object(const char *name) {
    /* The symbol is the address of a pointer variable, so one more load gives the object. An
       unknown name yields null, which the callers report as a failed check. */
    void **p = lp_symbol(name);
    return p ? *p : 0;
}

/* Each object begins with the same 12 bytes: a 16-bit type number, the letters CL without a
   terminator, and two 32-bit words. Only the type number differs between objects, so it tells
   whether a slot holds the right kind. */
static void header_is(void *obj, int type) {
    CHECK(obj != 0);
    if (!obj) return;
    CHECK_EQ(LP(obj, 0, unsigned short), type);
    CHECK(memcmp((char *)obj + 2, "CL", 2) == 0);
    CHECK_EQ(LP(obj, 4, unsigned), 0x00011000);
    CHECK_EQ(LP(obj, 8, unsigned), 0);
}

/* For method slots that are called without arguments and must return 0. The callers OR the
   results, so a single nonzero result fails the check. */
typedef int (*Unused)(void);

/* The LocaleObject and the nine category pointers at 236.. */
static void locale_object(void *lo) {
    static const struct { const char *current; int type; } kCats[9] = {
        {"CurrentCharmap", 3}, {"CurrentCollate", 5}, {"CurrentCtype", 4},
        {"CurrentMonetary", 7}, {"CurrentNumeric", 6}, {"CurrentMessages", 9},
        {"CurrentTime", 8}, {"CurrentTod", 11}, {"CurrentSyntax", 10},
    };
    header_is(lo, 2);
    /* The order of kCats is the order of the slots, not of the type numbers. Slot 8, for instance,
       is at 236 + 4 * 8 = 268 and holds the syntax object of type 10. */
    for (int i = 0; i < 9; ++i) {
        void *cat = LP(lo, 236 + 4 * i, void *);
        /* The addresses are compared, not the contents: the LocaleObject and the Current...
           variables must share the same objects. */
        CHECK(cat == current_object(kCats[i].current));
        header_is(cat, kCats[i].type);
    }
    CHECK(LP(lo, 232, struct lconv *) == localeconv());
    CHECK(LP(lo, 24, void *) == 0);
    int same = 1;
    /* Item i sits at 28 + 4 * i, so item 50 is at 228, directly before the lconv pointer at 232.
       nl_langinfo must return these very pointers, not copies of the text. */
    for (int i = 0; i <= 50; ++i)
        if (LP(lo, 28 + 4 * i, char *) != nl_langinfo(i)) same = 0;
    CHECK(same);
    typedef const char *(*Langinfo)(void *, int);
    /* Calls the method in slot 12 directly with the object as its first argument. It must reject
       item 51 by itself, without help from nl_langinfo. */
    Langinfo langinfo = LP(lo, 12, Langinfo);
    CHECK_STR(langinfo(lo, 1), "ZEP-850");
    CHECK(langinfo(lo, 51) == 0);
}

/* Several offsets matter to later tests: 80 is the codeset name and 84 the value mirrored in
   _mb_cur_max, both changed by refresh_mbstate, and 96 is the character-set table, null here and
   filled in by csid_table. */
static void charmap(void *cm) {
    CHECK_STR(LP(cm, 80, char *), "ZEP-850");
    CHECK_EQ(LP(cm, 84, int), 2);
    CHECK_EQ(LP(cm, 88, int), 1);
    CHECK_EQ(LP(cm, 92, int), 1);
    CHECK(LP(cm, 96, void *) == 0 && LP(cm, 76, void *) == 0);
    CHECK_EQ(LP(cm, 32, Unused)() | LP(cm, 36, Unused)() | LP(cm, 60, Unused)(), 0);
    typedef int (*Mblen)(void *, const char *, size_t);
    CHECK_EQ(LP(cm, 28, Mblen)(cm, "A", 1), 1);
}

/* The eight pointers from 40 to 68 are the ones refresh_ctype mirrors. In the C locale only the
   one at 56 is set, and it is the exported _ctype table. */
static void ctype(void *ct) {
    CHECK_EQ(LP(ct, 36, unsigned short), 0);
    CHECK_EQ(LP(ct, 38, unsigned short), 255);
    CHECK(LP(ct, 56, const short *) == _ctype);
    for (int off = 40; off <= 68; off += 4)
        if (off != 56) CHECK(LP(ct, off, void *) == 0);
    CHECK_EQ(LP(ct, 72, unsigned char), 12);
    /* The class entries are 16 bytes apart, so the last of the 12 starts at 11 * 16 = 176. */
    char *classes = LP(ct, 76, char *);
    CHECK_STR(LP(classes, 0, char *), "alnum");
    CHECK_EQ(LP(classes, 4, int), 0x0800);
    CHECK_EQ(LP(classes, 12, int), 62);
    CHECK_STR(LP(classes, 11 * 16, char *), "xdigit");
    CHECK_EQ(LP(classes, 11 * 16 + 4, int), 0x0001);
    wchar_t *xdigits = LP(classes, 11 * 16 + 8, wchar_t *);
    /* 23 elements are the 22 digits and the terminator, so a longer list would fail too. */
    CHECK(memcmp(xdigits, L"0123456789ABCDEFabcdef", 23 * sizeof(wchar_t)) == 0);
}

static void collate(void *co) {
    CHECK(LP(co, 28, void *) == 0);
    CHECK_EQ(LP(co, 20, Unused)() | LP(co, 24, Unused)(), 0);
    CHECK_EQ(LP(co, 56, unsigned char), 0);
    CHECK_EQ(LP(co, 60, int), 1);
    CHECK_EQ(LP(co, 64, unsigned short), 0);
    CHECK_EQ(LP(co, 66, unsigned short), 255);
    CHECK_EQ(LP(co, 68, unsigned short), 0);
    CHECK_EQ(LP(co, 70, unsigned short), 255);
    CHECK(LP(co, 72, void *) == 0 && LP(co, 88, void *) == 0);
    CHECK_EQ(LP(co, 84, unsigned short), 0);
    CHECK_EQ(LP(co, 96, unsigned short), 256);
    unsigned short *order = LP(co, 92, unsigned short *);
    int in_order = order != 0;
    /* A null table makes in_order 0 before the loop, so nothing is read through it. Otherwise the
       loop stops at the first entry that does not equal its own index. */
    for (int i = 0; in_order && i < 256; ++i) in_order = order[i] == i;
    CHECK(in_order);
}

static void monetary_numeric_messages(void *mo, void *nu, void *me) {
    for (int off = 24; off <= 48; off += 4) CHECK_STR(LP(mo, off, char *), "");
    /* These eight fields are single bytes, hence the step of 1 between the runs of 4-byte string
       pointers. */
    for (int off = 52; off < 60; ++off) CHECK_EQ(LP(mo, off, unsigned char), 0xFF);
    for (int off = 60; off <= 72; off += 4) CHECK_STR(LP(mo, off, char *), "");
    CHECK_STR(LP(nu, 20, char *), ".");
    CHECK_STR(LP(nu, 24, char *), "");
    CHECK_STR(LP(nu, 28, char *), "");
    CHECK_STR(LP(me, 24, char *), "[yY][[:alpha:]]*");
    CHECK_STR(LP(me, 28, char *), "[nN][[:alpha:]]*");
}

static void time_tod_syntax(void *ti, void *tz, void *sy) {
    typedef void *(*Dtconv)(void *);
    /* The date record is reachable in two ways, through the method in slot 32 and through the
       pointer at 232. Both must give the address that localdtconv returns. */
    CHECK(LP(ti, 32, Dtconv)(ti) == localdtconv());
    CHECK(LP(ti, 232, void *) == localdtconv());
    CHECK_STR(LP(ti, 36, char *), "%m/%d/%y");
    CHECK_STR(LP(ti, 40, char *), "%H:%M:%S");
    CHECK_STR(LP(ti, 44, char *), "%a %b %d %H:%M:%S %Y");
    CHECK_STR(LP(ti, 48, char *), "%I:%M:%S %p");
    /* the names as one run from abday on */
    char **names = &LP(ti, 52, char *);
    static const struct { int index; const char *name; } kRun[] = {
        {0, "Sun"}, {6, "Sat"}, {7, "Sunday"}, {13, "Saturday"}, {14, "Jan"}, {25, "Dec"},
        {26, "January"}, {37, "December"}, {38, "AM"}, {39, "PM"}, {40, ""}, {41, ""}, {42, ""},
    };
    for (unsigned i = 0; i < sizeof kRun / sizeof kRun[0]; ++i)
        CHECK_STR(names[kRun[i].index], kRun[i].name);
    /* Entry 43 is at 52 + 4 * 43 = 224. It is a null pointer, unlike entries 40 to 42, which are
       empty strings. */
    CHECK(names[43] == 0);
    CHECK_EQ(LP(ti, 228, int), 0);

    static const int kRule[] = {4, 10, 1, -1, 0, 0, 3600, 7200, 3600};
    CHECK_EQ(LP(tz, 20, int), 300);
    CHECK_STR(LP(tz, 24, char *), "EST");
    CHECK_STR(LP(tz, 28, char *), "EDT");
    /* The nine numbers fill offsets 32 to 64, right up to the string pointer at 68. */
    for (int i = 0; i < 9; ++i) CHECK_EQ(LP(tz, 32 + 4 * i, int), kRule[i]);
    CHECK_STR(LP(tz, 68, char *), "UTC");

    CHECK_STR(LP(sy, 20, char *), "ZEP-850");
    char first[14];
    /* Only the first character of each string is taken. The object keeps the braces before the
       brackets, so the expected text differs in order from the one read out of struct variant. */
    for (int i = 0; i < 13; ++i) first[i] = LP(sy, 24 + 4 * i, char *)[0];
    first[13] = 0;
    CHECK_STR(first, "\\}{][^~!#|$@`");
}

/* The LocaleObject init fills langinfo items 1-50 and the lconv record
 * from the categories. */
static void locale_init(void *c_locale) {
    /* 272 bytes are 236 plus nine 4-byte category pointers. Being static it starts zeroed, so an
       item that init does not fill stays null and is noticed. */
    static char blank[272];
    static struct lconv conv;
    /* Copies the header and the method slots but stops before the langinfo items at 28, which init
       has to produce. */
    memcpy(blank, c_locale, 28);
    memcpy(blank + 236, (char *)c_locale + 236, 36);
    /* Gives the copy its own lconv, so that init fills conv and leaves the record shared with
       localeconv alone. */
    LP(blank, 232, struct lconv *) = &conv;
    typedef void (*Init)(void *);
    LP(c_locale, 20, Init)(blank);
    /* Init starts at item 1, so item 0 keeps the null it had in the zeroed copy. */
    CHECK(LP(blank, 28, char *) == 0);
    int same = 1;
    for (int i = 1; i <= 50; ++i) {
        /* The text is compared here, not the address as in locale_object. The null test must come
           first because strcmp needs a string. */
        const char *got = LP(blank, 28 + 4 * i, char *);
        if (!got || strcmp(got, nl_langinfo(i)) != 0) same = 0;
    }
    CHECK(same);
    struct lconv *c = localeconv();
    /* Eight single-byte fields starting at int_frac_digits are compared in one go. */
    CHECK(memcmp(&conv.int_frac_digits, &c->int_frac_digits, 8) == 0);
    CHECK_STR(conv.decimal_point, ".");
    CHECK(conv.credit_sign != 0 && conv.left_parenthesis != 0 && conv.grouping != 0);
}

/* ---- the library's wide-to-multibyte conversions --------------------------- */

typedef int (*Wctomb)(void *, char *, wchar_t);
typedef size_t (*Wcstombs)(void *, char *, const wchar_t *, size_t);
/* The extra int pointer receives the error code, so the method itself does not have to touch
   errno. */
typedef size_t (*Wcsrtombs)(void *, int *, char *, const wchar_t **, size_t, mbstate_t *);

static unsigned char table[16];
/* Installs the first n bytes of ranges as the lead-byte table. The rest is zero and ends the list;
   n 0 gives a table without lead bytes. The pointer stays on this table until the caller restores
   it. */
static void lead(const unsigned char *ranges, int n) {
    memset(table, 0, sizeof table);
    memcpy(table, ranges, n);
    LEAD_TABLE = table;
}
static const unsigned char kRange[] = {0x81, 0xFE};

static void to_multibyte(void *cm) {
    Wctomb wctomb = LP(cm, 20, Wctomb);
    Wcstombs wcstombs = LP(cm, 24, Wcstombs);
    Wcsrtombs wcsrtombs = LP(cm, 68, Wcsrtombs);
    unsigned char *saved = LEAD_TABLE;
    char out[8];

    /* With the range set, 0xFE41 splits into lead 0xFE and trail 0x41 and needs two bytes. 0x8100
       has a zero trail byte, 0x81 is a lead byte alone, and 0xFF41 and 0x4141 have high bytes that
       are no lead bytes. Without ranges 0x81 is an ordinary single byte. */
    static const struct { int ranged; wchar_t wc; int len; } kOne[] = {
        {1, 0x41, 1}, {1, 0, 1}, {1, 0x8140, 2}, {1, 0x8100, -1}, {1, 0x81, -1}, {1, 0xFE41, 2},
        {1, 0xFF41, -1}, {1, 0x4141, -1}, {0, 0x81, 1}, {0, 0x8140, -1}, {0, 0x41, 1},
    };
    for (unsigned i = 0; i < sizeof kOne / sizeof kOne[0]; ++i) {
        lead(kRange, kOne[i].ranged ? 2 : 0);
        memset(out, 0x55, sizeof out);
        CHECK_EQ(wctomb(cm, out, kOne[i].wc), kOne[i].len);
        /* The 0x55 fill shows that no byte past the reported length is written. */
        if (kOne[i].len == 2)
            CHECK(out[0] == (char)(kOne[i].wc >> 8) && out[1] == (char)kOne[i].wc && out[2] == 0x55);
        if (kOne[i].len == 1) CHECK(out[0] == (char)kOne[i].wc && out[1] == 0x55);
        /* Without an output buffer the answer is 0 even for values that cannot be converted. */
        CHECK_EQ(wctomb(cm, 0, kOne[i].wc), 0);
    }

    lead(kRange, 2);
    static const wchar_t text[] = {'a', 0x8140, 'b', 0};
    static const wchar_t bad[] = {'a', 0x8100, 0};
    /* One, two and one bytes make 4; the terminator is not counted and n is ignored. */
    CHECK_EQ(wcstombs(cm, 0, text, 0), 4);
    CHECK_EQ((int)wcstombs(cm, 0, bad, 0), -1);
    CHECK_EQ(wcstombs(cm, out, 0, 8), 0);
    /* room: bytes stored, and whether the terminator fitted */
    static const struct { size_t n; size_t result; int rest; } kRoom[] = {
        {0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 3, 2}, {4, 4, 3}, {5, 4, -1}, {8, 4, -1},
    };
    for (unsigned i = 0; i < sizeof kRoom / sizeof kRoom[0]; ++i) {
        memset(out, 0x55, sizeof out);
        /* With n 2, 'a' fits but the two-byte character would need 3, so one byte is stored and
           the character is not split. n 4 holds the text without its terminator; n 5 is the first
           size that takes both. */
        CHECK_EQ(wcstombs(cm, out, text, kRoom[i].n), kRoom[i].result);
        CHECK(memcmp(out, "a\x81\x40" "b", kRoom[i].result) == 0);
        CHECK_EQ(out[kRoom[i].result], kRoom[i].rest < 0 ? 0 : 0x55);

        const wchar_t *p = text;
        int err = 0;
        memset(out, 0x55, sizeof out);
        CHECK_EQ(wcsrtombs(cm, &err, out, &p, kRoom[i].n, 0), kRoom[i].result);
        /* The cursor becomes null only once the terminator is stored. With n 4 it stops on the
           terminator, at text + 3. */
        CHECK(kRoom[i].rest < 0 ? p == 0 : p == text + kRoom[i].rest);
        CHECK_EQ(out[kRoom[i].result], kRoom[i].rest < 0 ? 0 : 0x55);
        CHECK_EQ(err, 0);
    }
    CHECK_EQ((int)wcstombs(cm, out, bad, 8), -1);
    const wchar_t *p = bad;
    int err = 0;
    CHECK_EQ((int)wcsrtombs(cm, &err, out, &p, 8, 0), -1);
    CHECK_EQ(err, EILSEQ);
    /* A failed conversion leaves the cursor at the start, although 'a' came before the bad
       character. */
    CHECK(p == bad);
    err = 0;
    CHECK_EQ((int)wcsrtombs(cm, &err, 0, &p, 0, 0), -1);
    CHECK_EQ(err, EILSEQ);
    p = text;
    CHECK_EQ(wcsrtombs(cm, &err, 0, &p, 0, 0), 4);
    CHECK(p == text);
    p = 0;
    CHECK_EQ(wcsrtombs(cm, &err, out, &p, 8, 0), 0);

    /* the entry points for the library's own callers */
    typedef int (*CrtWctomb)(char *, wchar_t);
    typedef size_t (*CrtWcstombs)(char *, const wchar_t *, size_t);
    typedef size_t (*CrtWcsrtombs)(char *, const wchar_t **, size_t, mbstate_t *);
    typedef size_t (*CrtWcslen)(const wchar_t *);
    typedef _Bool (*IsLead)(unsigned char);
    CrtWctomb crt_wctomb = (CrtWctomb)lp_symbol("_crt_wctomb");
    CrtWcstombs crt_wcstombs = (CrtWcstombs)lp_symbol("_crt_wcstombs");
    CrtWcsrtombs crt_wcsrtombs = (CrtWcsrtombs)lp_symbol("_crt_wcsrtombs");
    CrtWcslen crt_wcslen = (CrtWcslen)lp_symbol("_crt_wcslen");
    /* This symbol carries a C++ mangled name: a function of one unsigned char argument. The other
       four are looked up by their plain names. */
    IsLead is_lead = (IsLead)lp_symbol("_Z17_crt_is_lead_byteh");
    CHECK(crt_wctomb && crt_wcstombs && crt_wcsrtombs && crt_wcslen && is_lead);
    if (crt_wctomb && crt_wcstombs && crt_wcsrtombs && crt_wcslen && is_lead) {
        CHECK_EQ(crt_wctomb(out, 0x8140), 2);
        CHECK_EQ(crt_wcstombs(out, text, 8), 4);
        CHECK_STR(out, "a\x81\x40" "b");
        p = bad;
        errno = 0;
        CHECK_EQ((int)crt_wcsrtombs(out, &p, 8, 0), -1);
        /* This entry point has no error argument and reports through errno instead. */
        CHECK_EQ(errno, EILSEQ);
        CHECK_EQ(crt_wcslen(text), 3);
        CHECK_EQ(crt_wcslen(L""), 0);
        /* Both ends of the range count as lead bytes; the values next to them do not. */
        CHECK(is_lead(0x81) && is_lead(0xFE) && !is_lead(0x80) && !is_lead(0xFF) && !is_lead(0));
        LEAD_TABLE = 0;
        CHECK(!is_lead(0x81));
        /* With no table nothing is a lead byte, and yet even 'a' cannot be converted. A table
           without ranges would have accepted it. */
        CHECK_EQ(crt_wctomb(out, 'a'), -1);
        CHECK_EQ((int)crt_wcstombs(0, text, 0), -1);
    }
    LEAD_TABLE = saved;
}

/* A character map with a character-set table: ids of the characters up to
 * the max_wc of the character classes (255 in the C locale). */
static void csid_table(void) {
    void **current = lp_symbol("CurrentCharmap");
    CHECK(current != 0);
    if (!current) return;
    void *builtin = *current;
    /* 100 bytes reach just past the 4-byte table pointer at 96. The copy is patched so that the
       built-in object stays unchanged. */
    static char fake[100];
    static unsigned char ids[256];
    ids['A'] = 3;
    ids[0x81] = 5;
    memcpy(fake, builtin, sizeof fake);
    LP(fake, 96, unsigned char *) = ids;
    unsigned char *saved = LEAD_TABLE;
    *current = fake;
    lead(kRange, 2);
    CHECK_EQ(_csid("A"), 3);
    CHECK_EQ(_csid("B"), 0);
    /* 0x8140 lies above the 255 limit, so it gets 0 without an entry of its own. "B" gets 0
       because its entry in ids is zero. */
    CHECK_EQ(_csid("\x81\x40"), 0);
    CHECK_EQ(_csid("\x81"), -1);
    CHECK_EQ(_wcsid('A'), 3);
    CHECK_EQ(_wcsid(0x8140), 0);
    CHECK_EQ(_wcsid(0x81), -1);
    lead(kRange, 0);
    /* Without lead ranges 0x81 is a whole character, so its entry 5 is found. Under the range
       above it was an incomplete character and gave -1. */
    CHECK_EQ(_csid("\x81"), 5);
    CHECK_EQ(_wcsid(0x81), 5);
    *current = builtin;
    LEAD_TABLE = saved;
}

/* ---- the public functions call the method of the current object ------------ */

static void *seen_object;
/* The seen variables keep the arguments of the last replacement method called, so that dispatch
   can check what the public function passed on. */
static int *seen_err;
static mbstate_t *seen_state;
static size_t seen_n;
static struct lconv my_lconv;
static DtConv my_dtconv;
/* Set by dispatch before each towupper call, to see how the public function treats a value too
   wide for a wchar_t. */
static wint_t my_case_result;

/* Answers each item with some string and never with null. A null from nl_langinfo must therefore
   come from its own range check. */
static const char *my_langinfo(void *lo, int item) { seen_object = lo; return item == 7 ? "seven" : "?"; }
static struct lconv *my_localeconv(void *lo) { seen_object = lo; return &my_lconv; }
static DtConv *my_localdtconv(void *ti) { seen_object = ti; return &my_dtconv; }
static size_t my_mbrtowc(void *cm, int *err, wchar_t *pwc, const char *s, size_t n, mbstate_t *ps) {
    seen_object = cm; seen_err = err; seen_n = n; seen_state = ps;
    return 77;
}
static int my_mblen(void *cm, const char *s, size_t n) { seen_object = cm; seen_n = n; return 55; }
static wint_t my_towupper(void *ct, wint_t wc) { seen_object = ct; return my_case_result; }

static void dispatch(void) {
    void **locale = lp_symbol("CurrentLocale"), **time = lp_symbol("CurrentTime");
    void **charmap = lp_symbol("CurrentCharmap"), **ctype = lp_symbol("CurrentCtype");
    CHECK(locale && time && charmap && ctype);
    if (!locale || !time || !charmap || !ctype) return;
    /* Each buffer ends with the last field these tests use, for example 232 + 4 = 236 for the time
       object and 76 + 4 = 80 for the ctype object. */
    static char lo[272], ti[236], cm[100], ct[80];
    void *saved[4] = {*locale, *time, *charmap, *ctype};
    memcpy(lo, saved[0], sizeof lo);
    memcpy(ti, saved[1], sizeof ti);
    memcpy(cm, saved[2], sizeof cm);
    memcpy(ct, saved[3], sizeof ct);
    /* Only the slots under test are replaced. The other fields keep the values copied from the
       real objects. */
    LP(lo, 12, void *) = (void *)my_langinfo;
    LP(lo, 16, void *) = (void *)my_localeconv;
    LP(ti, 32, void *) = (void *)my_localdtconv;
    LP(cm, 56, void *) = (void *)my_mbrtowc;
    LP(cm, 28, void *) = (void *)my_mblen;
    LP(ct, 12, void *) = (void *)my_towupper;
    *locale = lo;
    *time = ti;
    *charmap = cm;
    *ctype = ct;

    CHECK_STR(nl_langinfo(7), "seven");
    CHECK(seen_object == lo);
    /* my_langinfo would have answered "?" here, so nl_langinfo rejects both numbers before it
       calls the method. */
    CHECK(nl_langinfo(51) == 0 && nl_langinfo(-1) == 0);
    CHECK(localeconv() == &my_lconv);
    CHECK(localdtconv() == &my_dtconv);
    CHECK(seen_object == ti);
    mbstate_t st = 0;
    wchar_t wc;
    CHECK_EQ(mbrtowc(&wc, "x", 9, &st), 77);
    /* mbrtowc passes the address of errno as the method's error argument and hands the length and
       the state pointer through unchanged. */
    CHECK(seen_object == cm && seen_err == &errno && seen_state == &st && seen_n == 9);
    CHECK_EQ(mblen("x", 4), 55);
    CHECK(seen_n == 4);
    my_case_result = 0x12345;
    /* The result is cut to 16 bits: 0x12345 becomes 0x2345. WEOF, tried next, must come back as
       WEOF. */
    CHECK_EQ(towupper('a'), 0x2345);
    CHECK(seen_object == ct);
    my_case_result = WEOF;
    CHECK_EQ(towupper(WEOF), WEOF);

    *locale = saved[0];
    *time = saved[1];
    *charmap = saved[2];
    *ctype = saved[3];
    /* Confirms that the built-in objects are current again before the refresh tests start. */
    CHECK_STR(nl_langinfo(7), "PM");
    CHECK_EQ(mblen("x", 4), 1);
}

/* ---- refreshing the mirrors from the current objects --------------------------- */

static void refresh_mbstate(void) {
    typedef void (*Refresh)(const void *);
    Refresh refresh = (Refresh)lp_symbol("_locale_refresh_mbstate");
    void **current = lp_symbol("CurrentCharmap");
    CHECK(refresh && current);
    if (!refresh || !current) return;
    void *builtin = *current;
    static char fake[100];
    static const unsigned char k932[6] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    static const unsigned char k936[4] = {0x81, 0xFE, 0, 0};
    static const unsigned char kNone[2] = {0, 0};
    /* The table comes from the decimal number after "ZEP-". A leading zero is accepted, so
       "ZEP-0932" equals 932, while trailing letters, no digits, a huge number or another prefix
       give an empty table. So does a null argument, even with "ZEP-932". */
    static const struct { const char *codeset; int registered; const unsigned char *table; int n; } kCases[] = {
        {"ZEP-932", 1, k932, 6}, {"ZEP-936", 1, k936, 4}, {"ZEP-932", 0, kNone, 2},
        {"ZEP-932x", 1, kNone, 2}, {"ZEP-", 1, kNone, 2}, {"QRX-932", 1, kNone, 2},
        {"ZEP-0932", 1, k932, 6}, {"ZEP-99999999999", 1, kNone, 2}, {"ZEP-850", 1, kNone, 2},
    };
    /* Only its address is used, as a non-null argument for refresh. The value is never set or read
       here. */
    int slot;
    unsigned char *saved = LEAD_TABLE;
    memcpy(fake, builtin, sizeof fake);
    LP(fake, 84, int) = 3;
    *current = fake;
    for (unsigned i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        /* The 0x77 fill makes sure that the expected zeros were written by refresh and are not
           left from the previous case. */
        memset(table, 0x77, sizeof table);
        LEAD_TABLE = table;
        LP(fake, 80, const char *) = kCases[i].codeset;
        refresh(kCases[i].registered ? &slot : 0);
        /* The 3 put at offset 84 of the copy must reach the mirror whether or not the codeset gave
           lead ranges. */
        CHECK_EQ(_mb_cur_max, 3);
        CHECK(memcmp(table, kCases[i].table, kCases[i].n) == 0);
    }
    LEAD_TABLE = 0;
    refresh(&slot);              /* no table to fill */
    CHECK(LEAD_TABLE == 0);
    *current = builtin;
    /* The process's own table must be back before the last refresh, which writes into whatever
       LEAD_TABLE points at. */
    LEAD_TABLE = saved;
    refresh(0);
    CHECK_EQ(_mb_cur_max, 2);
    CHECK(saved[0] == 0 && saved[1] == 0);  /* this run's code page is 850 */
}

static void refresh_tod(void) {
    typedef void (*Refresh)(void);
    Refresh refresh = (Refresh)lp_symbol("_locale_refresh_tod");
    void **current = lp_symbol("CurrentTod");
    CHECK(refresh && current);
    if (!refresh || !current) return;
    void *builtin = *current;
    static char fake[72];
    memcpy(fake, builtin, sizeof fake);
    *current = fake;
    /* Offset 20 counts minutes west of UTC and _timezone seconds: 480 * 60 = 28800, and -60 gives
       -3600. An empty or null daylight name both mean _daylight 0 and an empty _tzname[1]. */
    static const struct { int west; const char *std, *dst; long timezone; int daylight; } kCases[] = {
        {-60, "CET", "CEST", -3600, 1}, {0, "GMT", "", 0, 0}, {480, "PST", 0, 28800, 0},
    };
    for (unsigned i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        LP(fake, 20, int) = kCases[i].west;
        LP(fake, 24, const char *) = kCases[i].std;
        LP(fake, 28, const char *) = kCases[i].dst;
        refresh();
        CHECK_STR(_tzname[0], kCases[i].std);
        CHECK_STR(_tzname[1], kCases[i].dst ? kCases[i].dst : "");
        CHECK_EQ(_timezone, kCases[i].timezone);
        CHECK_EQ(_daylight, kCases[i].daylight);
    }
    *current = builtin;
    /* The mirrors are separate variables, so restoring the pointer is not enough. This refresh
       brings back 300 * 60 = 18000 and the two names. */
    refresh();
    CHECK_STR(_tzname[0], "EST");
    CHECK_STR(_tzname[1], "EDT");
    CHECK_EQ(_timezone, 18000);
    CHECK_EQ(_daylight, 1);
}

static void refresh_syntax(void) {
    typedef void (*Refresh)(void);
    Refresh refresh = (Refresh)lp_symbol("_locale_refresh_syntax");
    void **current = lp_symbol("CurrentSyntax");
    CHECK(refresh && current);
    if (!refresh || !current) return;
    void *builtin = *current;
    static char fake[76];
    /* backslash, right brace, left brace, right bracket, left bracket, ... */
    static const char *const kStrings[13] = {"1", "2x", "3", "4", "5", "6", "7", "8", "9", "A",
                                             "B", "C", "D"};
    memcpy(fake, builtin, sizeof fake);
    LP(fake, 20, const char *) = "ZEP-037";
    /* The thirteen string pointers start at 24, so the last is at 72 and the object ends at 76. */
    for (int i = 0; i < 13; ++i) LP(fake, 24 + 4 * i, const char *) = kStrings[i];
    *current = fake;
    refresh();
    struct variant *v = getsyntx();
    CHECK_STR(v->codeset, "ZEP-037");
    char got[] = {v->backslash, v->right_bracket, v->left_bracket, v->right_brace, v->left_brace,
                  v->circumflex, v->tilde, v->exclamation_mark, v->number_sign, v->vertical_line,
                  v->dollar_sign, v->commercial_at, v->grave_accent, 0};
    /* The object lists the braces before the brackets, and got reads the brackets first, so 4 and
       5 come before 2 and 3. The "2x" string shows that only the first character is taken. */
    CHECK_STR(got, "145236789ABCD");
    *current = builtin;
    refresh();
    CHECK_EQ(getsyntx()->right_bracket, ']');
    CHECK_EQ(getsyntx()->left_brace, '{');
}

static void refresh_ctype(void) {
    typedef void (*Refresh)(void);
    Refresh refresh = (Refresh)lp_symbol("_locale_refresh_ctype");
    void **current = lp_symbol("CurrentCtype");
    CHECK(refresh && current);
    if (!refresh || !current) return;
    void *builtin = *current;
    static char fake[80];
    /* Only the eight distinct addresses matter, one for each mirror, so that two swapped mirrors
       would be caught. */
    static char marks[8];
    const short *c_table = _ctype;
    memcpy(fake, builtin, sizeof fake);
    /* upperidx, loweridx, upper, lower, ctype_table, cmask, mask, ctypeidx */
    for (int i = 0; i < 8; ++i) LP(fake, 40 + 4 * i, void *) = &marks[i];
    *current = fake;
    /* From here until the second refresh _ctype points at a one-byte mark, so nothing in between
       may use it as a classification table. */
    refresh();
    CHECK((void *)_ctype_upperidx == &marks[0] && (void *)_ctype_loweridx == &marks[1]);
    CHECK((void *)_ctype_upper == &marks[2] && (void *)_ctype_lower == &marks[3]);
    CHECK((void *)_ctype == &marks[4] && (void *)_ctype_cmask == &marks[5]);
    CHECK((void *)_ctype_mask == &marks[6] && (void *)_ctype_ctypeidx == &marks[7]);
    *current = builtin;
    refresh();
    /* Apart from the table itself, the built-in object's pointers are null, so these mirrors must
       return to null and not keep the marks. */
    CHECK(_ctype == c_table && _ctype_upperidx == 0 && _ctype_ctypeidx == 0);
}

int main(void) {
    void *lo = current_object("CurrentLocale");
    CHECK(lo != 0);
    if (!lo) return TEST_DONE();
    /* The process must start with the library's static C locale object as the current one, since
       the checks below expect its values. */
    CHECK(lo == lp_symbol("_crt_c_locale"));
    locale_object(lo);
    charmap(LP(lo, 236, void *));
    collate(LP(lo, 240, void *));
    ctype(LP(lo, 244, void *));
    monetary_numeric_messages(LP(lo, 248, void *), LP(lo, 252, void *), LP(lo, 256, void *));
    time_tod_syntax(LP(lo, 260, void *), LP(lo, 264, void *), LP(lo, 268, void *));
    /* The functions above only read the objects. From here on the tests work on copies or swap
       global pointers. */
    locale_init(lo);
    to_multibyte(LP(lo, 236, void *));
    csid_table();
    dispatch();
    refresh_mbstate();
    refresh_tod();
    refresh_syntax();
    refresh_ctype();
    return TEST_DONE();
}
