/* strfmon and _rpmatch: the C locale's rules, flags, widths and sizes, and
 * the generated de_DE and en_US locales for what glibc does not share. */
#include <locale.h>
#include <monetary.h>
#include <string.h>
#include "harness.h"

static const char *fmt1(const char *format, double v) {
    static char buf[128];
    if (strfmon(buf, sizeof buf, format, v) < 0) return "(error)";
    return buf;
}

static void test_c_locale(void) {
    static const struct { const char *format; double value; const char *want; } cases[] = {
        {"%n", 123.456, "123.46"},
        {"%n", -5.0, "5.00"},           /* sign position 0xFF: neither sign nor symbol */
        {"%10n", 1.5, "      1.50"},
        {"%-10n|", 1.5, "1.50      |"},
        {"%%", 0, "%"},
        {"a%qb", 0, "a%qb"},            /* unknown conversion: the "%" as it stands */
        {"%.0n", 2.4, "2"},
        {"%.3n", 0.125, "0.125"},
        {"%#5n", 42, "   42.00"},
        {"%=0#5n", 42, "00042.00"},
        {"%i", 3, "3.00"},
        {"[%n]", 0.001, "[0.00]"},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        CHECK_STR(fmt1(cases[i].format, cases[i].value), cases[i].want);
    /* sizes: exactly maxsize - 1 fits, one more does not */
    char buf[8];
    CHECK_EQ((int)strfmon(buf, 5, "%n", 1.0), 4);
    CHECK_STR(buf, "1.00");
    CHECK_EQ((int)strfmon(buf, 4, "%n", 1.0), -1);
    CHECK_EQ((int)strfmon(NULL, 4, "%n", 1.0), -1);
    const char *no_fill = "%=";
    CHECK_EQ((int)strfmon(buf, 8, no_fill, 1.0), -1);  /* no fill character */

    CHECK_EQ(_rpmatch("Yes"), 1);
    CHECK_EQ(_rpmatch("y"), 1);
    CHECK_EQ(_rpmatch("no"), 0);
    CHECK_EQ(_rpmatch("N"), 0);
    CHECK_EQ(_rpmatch(""), -1);
    CHECK_EQ(_rpmatch("ja"), -1);
}

static void test_loaded(void) {
    CHECK(setlocale(LC_ALL, "de_DE") != NULL);
    static const struct { const char *format; double value; const char *want; } de[] = {
        {"%n", 1234.567, "1.234,57 EUR"},
        {"%i", -1234.567, "-1.234,57 EUR "},      /* int_curr_symbol as it stands */
        {"%=*#6n", 1234.5, "**1.234,50 EUR"},    /* grouping inside the padding: the fill */
        {"%=0#6n", 1234.5, "001.234,50 EUR"},    /* a "0" fill keeps the separators */
        {"%!n", 7, "7,00"},
        {"%^n", 1234567.0, "1234567,00 EUR"},
        {"%+n", -3, "-3,00 EUR"},
        {"%(n", -3, "-3,00 EUR"},                /* no parenthesis strings: the sign stays */
    };
    for (unsigned i = 0; i < sizeof de / sizeof de[0]; ++i) CHECK_STR(fmt1(de[i].format, de[i].value), de[i].want);
    CHECK(setlocale(LC_ALL, "en_US") != NULL);
    CHECK_STR(fmt1("%n", -1234.5), "-$1,234.50");
    CHECK_STR(fmt1("%12n|", 99.999), "     $100.00|");
    CHECK_EQ(_rpmatch("yes"), 1);  /* the built-in method: first character only */
    CHECK(setlocale(LC_ALL, "C") != NULL);
}

/* Precisions beyond what any result can hold: -1, with the buffer and the
 * stack intact, in the C locale and a loaded one. */
static void test_huge_precisions(void) {
    static char big[200000];
    static const char *formats[] = {"%.450n", "%.5000n", "%#600n", "%#99999n", "%=*#3000n", "%#100000.100000i"};
    static const char *locales[] = {"C", "en_US", "de_DE"};
    for (unsigned l = 0; l < sizeof locales / sizeof locales[0]; ++l) {
        CHECK(setlocale(LC_ALL, locales[l]) != NULL);
        for (unsigned i = 0; i < sizeof formats / sizeof formats[0]; ++i) {
            char guard[16] = "intact";
            CHECK_EQ((int)strfmon(big, sizeof big, formats[i], 1.5), -1);
            CHECK_STR(guard, "intact");
        }
        /* the largest that fits still works */
        CHECK_EQ((int)strfmon(big, sizeof big, "%.300n", 0.5) > 300, 1);
        CHECK_EQ((int)strlen(fmt1("%#20n", 1.0)) >= 23, 1);
    }
    CHECK(setlocale(LC_ALL, "C") != NULL);
}

int main(void) {
    test_c_locale();
    test_loaded();
    test_huge_precisions();
    return TEST_DONE();
}
