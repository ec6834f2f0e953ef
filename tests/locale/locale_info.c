/* The C locale's answers to localeconv, nl_langinfo, localdtconv and
 * getsyntx. */
#include <langinfo.h>
#include <locale.h>
#include <variant.h>
#include "harness.h"

/* Checks four public queries of the C locale against fixed text: langinfo items, numeric and
   monetary conventions, date names and formats, and the variant characters. kItems is indexed by
   the langinfo item number, so langinfo walks it from 0 to 50 and dates reuses it through
   constants such as ABMON_1 and DAY_1. The functions called by main share only this table and can
   run in any order. */
static const char *const kItems[51] = {
    "", "ZEP-850", "%a %b %d %H:%M:%S %Y", "%m/%d/%y", "%H:%M:%S", "%I:%M:%S %p", "AM", "PM",
    "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat",
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
    "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December",
    ".", "", "[yY][[:alpha:]]*", "[nN][[:alpha:]]*", "",
};

static void langinfo(void) {
    for (int i = 0; i < 51; ++i) CHECK_STR(nl_langinfo(i), kItems[i]);
    CHECK_STR(nl_langinfo(CODESET), "ZEP-850");
    CHECK_STR(nl_langinfo(RADIXCHAR), ".");
    CHECK_STR(nl_langinfo(MON_12), "December");
    CHECK_STR(nl_langinfo(YESEXPR), "[yY][[:alpha:]]*");
    /* 51 is the first number past the table and -1 the first below it. Both give null, whereas
       item 0 is valid and gives an empty string. */
    CHECK(nl_langinfo(51) == 0);
    CHECK(nl_langinfo(-1) == 0);
    CHECK(nl_langinfo(1000000) == 0);
}

static void conventions(void) {
    struct lconv *lc = localeconv();
    CHECK(lc != 0);
    if (!lc) return;
    /* A second call must return the same record, not a fresh one. */
    CHECK(localeconv() == lc);
    CHECK_STR(lc->decimal_point, ".");
    char *strings[] = {lc->thousands_sep, lc->grouping, lc->int_curr_symbol, lc->currency_symbol,
                       lc->mon_decimal_point, lc->mon_thousands_sep, lc->mon_grouping,
                       lc->positive_sign, lc->negative_sign, lc->left_parenthesis,
                       lc->right_parenthesis, lc->debit_sign, lc->credit_sign};
    for (unsigned i = 0; i < sizeof strings / sizeof strings[0]; ++i) CHECK_STR(strings[i], "");
    char values[] = {lc->int_frac_digits, lc->frac_digits, lc->p_cs_precedes, lc->p_sep_by_space,
                     lc->n_cs_precedes, lc->n_sep_by_space, lc->p_sign_posn, lc->n_sign_posn};
    /* The cast makes the comparison hold whether plain char is signed or not: a signed char with
       all bits set would otherwise compare as -1. */
    for (unsigned i = 0; i < sizeof values; ++i) CHECK_EQ((unsigned char)values[i], 0xFF);
}

static void dates(void) {
    DtConv *d = localdtconv();
    CHECK(d != 0);
    if (!d) return;
    CHECK(localdtconv() == d);
    for (int i = 0; i < 12; ++i) {
        CHECK_STR(d->abmon[i], kItems[ABMON_1 + i]);
        CHECK_STR(d->mon[i], kItems[MON_1 + i]);
    }
    for (int i = 0; i < 7; ++i) {
        CHECK_STR(d->abday[i], kItems[ABDAY_1 + i]);
        CHECK_STR(d->day[i], kItems[DAY_1 + i]);
    }
    CHECK_STR(d->d_t_fmt, "%a %b %d %H:%M:%S %Y");
    CHECK_STR(d->d_fmt, "%m/%d/%y");
    CHECK_STR(d->t_fmt, "%H:%M:%S");
    CHECK_STR(d->am, "AM");
    CHECK_STR(d->pm, "PM");
    CHECK_STR(d->t_fmt_ampm, "%I:%M:%S %p");
}

static void syntax(void) {
    struct variant *v = getsyntx();
    CHECK(v != 0);
    if (!v) return;
    CHECK(getsyntx() == v);
    CHECK_STR(v->codeset, "ZEP-850");
    /* The closing 0 turns the thirteen characters into a string, so one comparison covers both
       their values and their order. */
    char got[] = {v->backslash, v->right_bracket, v->left_bracket, v->right_brace, v->left_brace,
                  v->circumflex, v->tilde, v->exclamation_mark, v->number_sign, v->vertical_line,
                  v->dollar_sign, v->commercial_at, v->grave_accent, 0};
    CHECK_STR(got, "\\][}{^~!#|$@`");
}

int main(void) {
    langinfo();
    conventions();
    dates();
    syntax();
    return TEST_DONE();
}
