/* strptime: fields set and the end pointer for every conversion, AM/PM in
 * both orders, day of year, input that ends early, eras and alternative
 * digits. */
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include "harness.h"
#include "era_locale.h"

#pragma GCC diagnostic ignored "-Wformat-zero-length"
#pragma GCC diagnostic ignored "-Wnonnull"

/* It lies outside the range of the month, day, hour, minute, second, weekday and flag fields. A
   row that really expected year or yday 77 could not be told from an untouched field. */
#define U 77   /* a field no conversion touched keeps this value */

/* The fields are checked even when no match is expected, because values stored before the mismatch
   stay: "12" with "%H:%M" fails but leaves hour 12. */
struct parse_case {
    const char *text, *format;
    int end;                 /* characters consumed, or -1: no match */
    int year, mon, mday, hour, min, sec, wday, yday, isdst;
};

/* A full date also sets tm_yday: 1996-02-29 is 31 + 29 - 1 = 59, and 1 March is 59 in 1900 but 60
   in 2000, which is a leap year. %p and the hour may come in either order: 12 AM is 0, 12 PM stays
   12 and PM 3 is 15. %C and %y combine the same way, "20 05" giving (20 - 19) * 100 + 5 = 105,
   while %y alone takes 5 as 1905. Names match in full or abbreviated form and without regard to
   case, so "Thurs" ends after three characters. */
static const struct parse_case cases[] = {
    {"1996-02-29", "%Y-%m-%d", 10, 96, 1, 29, U, U, U, U, 59, U},
    {"1900-03-01", "%Y-%m-%d", 10, 0, 2, 1, U, U, U, U, 59, U},
    {"2000-03-01", "%Y-%m-%d", 10, 100, 2, 1, U, U, U, U, 60, U},
    {"12:30x", "%H:%M", 5, U, U, U, 12, 30, U, U, U, U},
    {"12", "%H:%M", -1, U, U, U, 12, U, U, U, U, U},
    {"12 AM", "%I %p", 5, U, U, U, 0, U, U, U, U, U},
    {"12 PM", "%I %p", 5, U, U, U, 12, U, U, U, U, U},
    {"AM 12", "%p %I", 5, U, U, U, 0, U, U, U, U, U},
    {"PM 12", "%p %I", 5, U, U, U, 12, U, U, U, U, U},
    {"PM 3", "%p %I", 4, U, U, U, 15, U, U, U, U, U},
    {"pm 3", "%p %H", 4, U, U, U, 15, U, U, U, U, U},
    {"AM 13", "%p %H", -1, U, U, U, U, U, U, U, U, U},
    {"3 PM", "%H %p", 4, U, U, U, 15, U, U, U, U, U},
    {"13 AM", "%H %p", -1, U, U, U, 13, U, U, U, U, U},
    {"Monday", "%a", 6, U, U, U, U, U, U, 1, U, U},
    {"mon", "%A", 3, U, U, U, U, U, U, 1, U, U},
    {"  SATURDAY!", "%a!", 11, U, U, U, U, U, U, 6, U, U},
    {"Thurs", "%a", 3, U, U, U, U, U, U, 4, U, U},
    {"Xyz", "%a", -1, U, U, U, U, U, U, U, U, U},
    {"September", "%b", 9, U, 8, U, U, U, U, U, U, U},
    {"sep", "%B", 3, U, 8, U, U, U, U, U, U, U},
    {"5", "%y", 1, 5, U, U, U, U, U, U, U, U},
    {"2005", "%C%y", -1, U, U, U, U, U, U, U, U, U},
    {"20 05", "%C %y", 5, 105, U, U, U, U, U, U, U, U},
    {"05 20", "%y %C", 5, 105, U, U, U, U, U, U, U, U},
    {" \n", "%n", 2, U, U, U, U, U, U, U, U, U},
    {" ", "%n", -1, U, U, U, U, U, U, U, U, U},
    {" \tx", "%tx", 3, U, U, U, U, U, U, U, U, U},
    {"1996-07-01", " %Y-%m-%d ", 10, 96, 6, 1, U, U, U, U, 182, U},
    {"  1996 - 07 - 01", "%Y-%m-%d", 16, 96, 6, 1, U, U, U, U, 182, U},
    {"%", "%%", 1, U, U, U, U, U, U, U, U, U},
    {" %", "%%", -1, U, U, U, U, U, U, U, U, U},
    {"Mon Jul  1 09:05:03 1996", "%c", 24, 96, 6, 1, 9, 5, 3, 1, 182, U},
    {"07/04/96", "%D", 8, 96, 6, 4, U, U, U, U, 185, U},
    {"07/04/96", "%x", 8, 96, 6, 4, U, U, U, U, 185, U},
    {"12:34:56", "%T", 8, U, U, U, 12, 34, 56, U, U, U},
    {"12:34:56", "%X", 8, U, U, U, 12, 34, 56, U, U, U},
    {"12:34", "%R", 5, U, U, U, 12, 34, U, U, U, U},
    {"09:05:03 PM", "%r", 11, U, U, U, 21, 5, 3, U, U, U},
    {"EST", "%Z", 3, U, U, U, U, U, U, U, U, 0},
    {"edt", "%Z", 3, U, U, U, U, U, U, U, U, 1},
    {"UTC", "%Z", -1, U, U, U, U, U, U, U, U, U},
    {"24", "%H", -1, U, U, U, U, U, U, U, U, U},
    {"0", "%I", -1, U, U, U, U, U, U, U, U, U},
    {"60", "%M", -1, U, U, U, U, U, U, U, U, U},
    {"61", "%S", 2, U, U, U, U, U, 61, U, U, U},
    {"62", "%S", -1, U, U, U, U, U, U, U, U, U},
    {"366", "%j", 3, U, U, U, U, U, U, U, 365, U},
    {"0", "%j", -1, U, U, U, U, U, U, U, U, U},
    {"7", "%u", 1, U, U, U, U, U, U, 0, U, U},
    {"0", "%u", -1, U, U, U, U, U, U, U, U, U},
    {"6", "%w", 1, U, U, U, U, U, U, 6, U, U},
    {"53 0", "%U %W", 4, U, U, U, U, U, U, U, U, U},
    {"54", "%W", -1, U, U, U, U, U, U, U, U, U},
    {"32", "%d", -1, U, U, U, U, U, U, U, U, U},
    {"13", "%m", -1, U, U, U, U, U, U, U, U, U},
    {"10000", "%Y", -1, U, U, U, U, U, U, U, U, U},
    {"x", "%d", -1, U, U, U, U, U, U, U, U, U},
    {"1", "%q", -1, U, U, U, U, U, U, U, U, U},
    {"1", "%", -1, U, U, U, U, U, U, U, U, U},
    {"1", "%E", -1, U, U, U, U, U, U, U, U, U},
    {"1", "%O", -1, U, U, U, U, U, U, U, U, U},
    {"1", "%Oq", -1, U, U, U, U, U, U, U, U, U},
    {"1996-07-", "%Y-%m-%d", -1, 96, 6, U, U, U, U, U, U, U},
    {"", "%Y", -1, U, U, U, U, U, U, U, U, U},
    {"abc", "", 0, U, U, U, U, U, U, U, U, U},
    {"abc", "abd", -1, U, U, U, U, U, U, U, U, U},
    {"1996", "%EY", 4, 96, U, U, U, U, U, U, U, U},
    {"19 96", "%EC %Ey", 5, 96, U, U, U, U, U, U, U, U},
    {"09", "%OH", 2, U, U, U, 9, U, U, U, U, U},
    {"99999999999999999999", "%Y", -1, U, U, U, U, U, U, U, U, U},
};

/* Parses each row into a fresh struct, then checks the end pointer and all nine fields, so that
   one call shows both what was consumed and what was stored. */
static void run_cases(const struct parse_case *cs, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        const struct parse_case *c = &cs[i];
        /* Filling each field with U exposes a conversion that writes a field it should leave
           alone, also on a failed match. */
        struct tm tm = {U, U, U, U, U, U, U, U, U};
        char *end = strptime(c->text, c->format, &tm);
        /* A negative end asks for a null pointer. Otherwise the pointer must be exact, and it may
           stop short of the text's end: "12:30x" ends at 5. */
        int end_ok = c->end < 0 ? end == NULL : end == c->text + c->end;
        if (!end_ok) {
            /* All rows share the same check below, so the row is named by its text and format. */
            th_write("  end of: ");
            th_write(c->text);
            th_write(" / ");
            th_write(c->format);
            th_write("\n");
        }
        CHECK(end_ok);
        /* Both arrays follow the order of parse_case, year first, and not that of struct tm; a
           change to one must be made to the other. */
        int got[9] = {tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                      tm.tm_wday, tm.tm_yday, tm.tm_isdst};
        int want[9] = {c->year, c->mon, c->mday, c->hour, c->min, c->sec, c->wday, c->yday, c->isdst};
        for (int k = 0; k < 9; ++k) {
            if (got[k] != want[k]) {
                th_write("  case: ");
                th_write(c->text);
                th_write(" / ");
                th_write(c->format);
                th_write("\n");
            }
            CHECK_EQ(got[k], want[k]);
        }
    }
}

/* Needs the era time object. The year comes from the era's start: Nova 8 is 1989 + 8 - 1 = 1996
   and Vetus25 is 1926 + 25 - 1 = 1950. Vetus 99 would be 2024, beyond the era's end in 1989, and
   leaves the year untouched. Alternative digits are read by their index, so "ek" is 11 and gives
   tm_mon 10; leading "zr" digits count as zeros, and plain digits are still accepted. */
static const struct parse_case era_cases[] = {
    {"Nova 8", "%EY", 6, 96, U, U, U, U, U, U, U, U},
    {"Nova 8", "%EC %Ey", 6, 96, U, U, U, U, U, U, U, U},
    {"8 Nova", "%Ey %EC", 6, 96, U, U, U, U, U, U, U, U},
    {"Vetus25", "%EY", 7, 50, U, U, U, U, U, U, U, U},
    {"Vetus 99", "%EC %Ey", -1, U, U, U, U, U, U, U, U, U},   /* past the era's end */
    {"50 Ante", "%EY", 7, -50, U, U, U, U, U, U, U, U},
    {"Nulla 3", "%EY", -1, U, U, U, U, U, U, U, U, U},
    {"Nova 8/07", "%Ex", 9, 96, 6, U, U, U, U, U, U, U},
    {"tr", "%OH", 2, U, U, U, 3, U, U, U, U, U},
    {"zrzrun", "%Od", 6, U, U, 1, U, U, U, U, U, U},
    {"zr", "%OM", 2, U, U, U, U, 0, U, U, U, U},
    {"dk", "%OH", 2, U, U, U, 10, U, U, U, U, U},
    {"ek", "%Om", 2, U, 10, U, U, U, U, U, U, U},
    {"14", "%OH", 2, U, U, U, 14, U, U, U, U, U},
    {"[]", "%x", 2, U, U, U, U, U, U, U, U, U},   /* d_fmt "[%x]": the nested %x is not expanded */
};

/* The year is not checked, because %x and %D carry only two digits of it: 2001 is written as 01
   and reads back as tm_year 1. */
static void test_round_trip(void) {
    /* strftime's own %c, %x, %X and %r output parses back */
    static const char *formats[] = {"%c", "%x %X", "%r %D", "%A %B %e %Y %T", "%Y-%m-%d %H:%M:%S"};
    /* Just after midnight, so %r writes 12:08:07 AM and the parser has to turn hour 12 back into
       0. */
    struct tm src = {7, 8, 0, 9, 10, 101, 5, 312, 0};   /* Friday 2001-11-09 00:08:07 */
    for (unsigned i = 0; i < sizeof formats / sizeof formats[0]; ++i) {
        char text[80];
        strftime(text, sizeof text, formats[i], &src);
        struct tm tm = {U, U, U, U, U, U, U, U, U};
        char *end = strptime(text, formats[i], &tm);
        /* The whole text must be consumed, not just a matching start of it. */
        CHECK(end && *end == 0);
        CHECK_EQ(tm.tm_hour, 0);
        CHECK_EQ(tm.tm_min, 8);
        CHECK_EQ(tm.tm_mday, 9);
        CHECK_EQ(tm.tm_mon, 10);
    }
}

/* The zone names must be in place for the %Z rows, where EST sets the flag to 0 and EDT sets it to
   1. The first table and the round trip need the C time object, so they run before the era object
   is installed. */
int main(void) {
    _putenv("TZ=EST5EDT");
    _tzset();
    run_cases(cases, sizeof cases / sizeof cases[0]);
    test_round_trip();
    /* From here until use_c_time the shared time object is the era one. */
    use_era_locale("[%x]");
    run_cases(era_cases, sizeof era_cases / sizeof era_cases[0]);
    /* a locale format naming itself twice still ends */
    use_era_locale("<%x|%x|%D>");
    struct tm tm = {U, U, U, U, U, U, U, U, U};
    const char *text = "<||07/04/96>";
    /* The inner %x conversions consume nothing and %D takes 8 characters, so the end is 3 + 8 + 1
       = 12. */
    CHECK(strptime(text, "%x", &tm) == text + 12);
    CHECK_EQ(tm.tm_mday, 4);
    use_c_time();
    return TEST_DONE();
}
