/* The generated locales against glibc: for every locale of the default set
 * the values of glibc_table.h (made once with glibc from the same sources in
 * the same code sets, see glibc/make_table.sh): langinfo items, lconv, the
 * classes and case maps of every byte, strftime of fixed formats, and the
 * strcoll order of a word list; strxfrm keys must order as strcoll does. */
#include <ctype.h>
#include <langinfo.h>
#include <locale.h>
#include <monetary.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include "harness.h"

/* The initializers are positional, so the fields must stay in the order in which probe.c prints
   them. The order string has word_count squared characters, one row for each left-hand word. */
typedef struct {
    const char *name;
    const char *items[51];
    const char *lconv_strings[10];
    int lconv_chars[8];
    unsigned classes[256];
    int upper[256], lower[256];
    const char *ftime[6];
    const char *money[24];
    int word_count;
    const char *words[200];
    const char *order;
} GlibcLocale;

#include "glibc_table.h"

/* These must stay the same, in the same order, as the formats in probe.c, since results are
   matched by index. */
static const char *const kFormats[] = {"%a %A %b %B", "%x", "%X", "%p", "%e %B %Y", "%a %d %b %Y %T"};

/* A null pointer becomes printable text, so it can be compared and written like any other string. */
static const char *show(const char *s) { return s ? s : "(null)"; }

/* One mismatch: reported with its place; counted. */
static int mismatches;
static void mismatch(const char *locale, const char *what, long index, const char *got, const char *want) {
    /* Only the first 20 mismatches of the whole run are printed, but counting goes on, so later
       locales still fail. */
    if (++mismatches > 20) return;
    char buf[24];
    th_write("MISMATCH ");
    th_write(locale);
    th_write(" ");
    th_write(what);
    th_write(" ");
    th_write(th_num(index, buf));
    th_write(": got \"");
    th_write(show(got));
    th_write("\" want \"");
    th_write(show(want));
    th_write("\"\n");
}

/* strcmp and strcoll promise only the sign of their result, so it is reduced to -1, 0 or 1 before
   two results are compared. */
static int sign(int v) { return v < 0 ? -1 : v > 0; }

static void check_locale(const GlibcLocale *g) {
    /* The counter runs over all locales; the difference at the end belongs to this one alone. */
    int before = mismatches;
    CHECK(setlocale(LC_ALL, g->name) != NULL);
    /* The index itself is the item number in this library. A null entry in the table means there
       is nothing to compare. */
    for (int i = 0; i < 51; ++i)
        if (g->items[i] && strcmp(show(nl_langinfo(i)), g->items[i]) != 0)
            mismatch(g->name, "langinfo", i, nl_langinfo(i), g->items[i]);
    struct lconv *lc = localeconv();
    const char *ls[10] = {lc->decimal_point, lc->thousands_sep, lc->grouping, lc->int_curr_symbol,
                          lc->currency_symbol, lc->mon_decimal_point, lc->mon_thousands_sep,
                          lc->mon_grouping, lc->positive_sign, lc->negative_sign};
    for (int i = 0; i < 10; ++i)
        if (strcmp(show(ls[i]), g->lconv_strings[i]) != 0) mismatch(g->name, "lconv", i, ls[i], g->lconv_strings[i]);
    const char lch[8] = {lc->int_frac_digits, lc->frac_digits, lc->p_cs_precedes, lc->p_sep_by_space,
                         lc->n_cs_precedes, lc->n_sep_by_space, lc->p_sign_posn, lc->n_sign_posn};
    for (int i = 0; i < 8; ++i)
        if ((unsigned char)lch[i] != g->lconv_chars[i]) mismatch(g->name, "lconv char", i, "", "");
    for (int c = 0; c < 256; ++c) {
        unsigned b = 0;
        /* The two arrays run in parallel. The mask is put together from the functions' answers,
           with the same bits as in probe.c: 'A' in ASCII gives 0xF81, printed there as 3969. */
        static int (*const tests[12])(int) = {isxdigit, isdigit, isspace, ispunct, iscntrl, islower,
                                               isupper, isalpha, isgraph, isprint, isalnum, isblank};
        static const unsigned bits[12] = {0x1, 0x2, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400,
                                          0x800, 0x1000};
        for (int k = 0; k < 12; ++k)
            if (tests[k](c)) b |= bits[k];
        char got[8], want[8];
        if (b != g->classes[c]) mismatch(g->name, "classes of byte", c, th_num(b, got), th_num(g->classes[c], want));
        if (toupper(c) != g->upper[c]) mismatch(g->name, "toupper of byte", c, th_num(toupper(c), got), th_num(g->upper[c], want));
        if (tolower(c) != g->lower[c]) mismatch(g->name, "tolower of byte", c, th_num(tolower(c), got), th_num(g->lower[c], want));
    }
    /* Tuesday 5 March 2024, 14:07:09. strftime takes the weekday and day of the year as given, so
       they must fit the date: 31 + 29 + 5 - 1 = 64. */
    struct tm tm = {.tm_sec = 9, .tm_min = 7, .tm_hour = 14, .tm_mday = 5, .tm_mon = 2,
                    .tm_year = 124, .tm_wday = 2, .tm_yday = 64};
    for (int i = 0; i < 6; ++i) {
        char buf[256];
        strftime(buf, sizeof buf, kFormats[i], &tm);
        if (strcmp(buf, g->ftime[i]) != 0) mismatch(g->name, "strftime", i, buf, g->ftime[i]);
    }
    static const char *const mformats[] = {"%n", "%i", "%=*#6.2n", "%!n", "%^n", "%-16n|", "%16n|", "%#3n"};
    static const double values[] = {1234.567, -1234.567, 0.25};
    /* "%i" and the left precisions are compared in strfmon.c instead: this
     * library writes int_curr_symbol as it stands and keeps no place for a
     * sign in a left precision, as its strfmon rules say. */
    for (int f = 0; f < 8; ++f)
        for (int v = 0; v < 3; ++v) {
            /* The skipped formats keep their places, so that f * 3 + v still finds the right
               entry: format 3 with value 1 is entry 10. */
            if (f == 1 || f == 2 || f == 7) continue;
            char buf[256];
            /* probe.c stores the same text for a failed call, so failure on both sides counts as a
               match. */
            if (strfmon(buf, sizeof buf, mformats[f], values[v]) < 0) strcpy(buf, "(error)");
            if (strcmp(buf, g->money[f * 3 + v]) != 0) mismatch(g->name, mformats[f], v, buf, g->money[f * 3 + v]);
        }
    int n = g->word_count;
    static char keys[200][256];
    /* A result as large as the buffer means that the key did not fit, and its contents could not
       be compared. */
    for (int i = 0; i < n; ++i) CHECK(strxfrm(keys[i], g->words[i], sizeof keys[i]) < sizeof keys[i]);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            /* With three words, row 1 and column 2 is character 1 * 3 + 2 = 5. */
            char want = g->order[i * n + j];
            int s = sign(strcoll(g->words[i], g->words[j]));
            char got = s < 0 ? '<' : s > 0 ? '>' : '=';
            if (got != want) {
                /* probe.c keeps words to 63 bytes, so a pair needs at most 63 + 3 + 63 + 1 = 130
                   bytes. */
                char pair[140];
                strcpy(pair, g->words[i]);
                strcat(pair, " : ");
                strcat(pair, g->words[j]);
                char g1[2] = {got, 0}, w1[2] = {want, 0};
                mismatch(g->name, pair, i * n + j, g1, w1);
            }
            /* The keys are held against this library's own strcoll, not glibc's, so a wrong
               collation order alone does not show up here a second time. */
            if (sign(strcmp(keys[i], keys[j])) != s) mismatch(g->name, "strxfrm order", i * n + j, "", "");
        }
    CHECK_EQ(mismatches - before, 0);
}

int main(void) {
    for (unsigned i = 0; i < sizeof glibc_locales / sizeof glibc_locales[0]; ++i) check_locale(&glibc_locales[i]);
    CHECK(setlocale(LC_ALL, "C") != NULL);
    return TEST_DONE();
}
