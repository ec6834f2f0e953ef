/* strftime and wcsftime: every conversion, the era and alternative-digit
 * forms, recursion, and buffers that are too small. */
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wchar.h>
#include "harness.h"
#include "era_locale.h"

/* the cases below pass empty and null formats on purpose */
#pragma GCC diagnostic ignored "-Wformat-zero-length"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#pragma GCC diagnostic ignored "-Wnonnull"

static const struct tm monday = {3, 5, 9, 1, 6, 96, 1, 182, 0};   /* 1996-07-01 09:05:03 */

/* The expected return value is not stored: it is the length of text, so a case cannot hold a
   result that differs between the two. */
struct fmt_case {
    const char *format;
    const char *text;
};

/* Every row is formatted from monday, with the C time object and main's zone in force. With
   tm_yday 182 and tm_wday 1, %U is (182 + 7 - 1) / 7 = 26 and %W, which counts Monday as day 0, is
   (182 + 7 - 0) / 7 = 27; %j is 182 + 1. An unknown conversion, or a format that ends inside one,
   comes out as written. */
static const struct fmt_case c_cases[] = {
    {"%a", "Mon"}, {"%A", "Monday"}, {"%b", "Jul"}, {"%h", "Jul"}, {"%B", "July"},
    {"%c", "Mon Jul 01 09:05:03 1996"}, {"%C", "19"}, {"%d", "01"}, {"%D", "07/01/96"},
    {"%e", " 1"}, {"%H", "09"}, {"%I", "09"}, {"%j", "183"}, {"%m", "07"}, {"%M", "05"},
    {"%n", "\n"}, {"%p", "AM"}, {"%r", "09:05:03 AM"}, {"%R", "09:05"}, {"%S", "03"},
    {"%t", "\t"}, {"%T", "09:05:03"}, {"%u", "1"}, {"%U", "26"}, {"%V", "27"}, {"%w", "1"},
    {"%W", "27"}, {"%x", "07/01/96"}, {"%X", "09:05:03"}, {"%y", "96"}, {"%Y", "1996"},
    {"%Z", "EST"}, {"%%", "%"}, {"%q", "%q"}, {"a%", "a%"}, {"%Ec", "Mon Jul 01 09:05:03 1996"},
    {"%EC", "19"}, {"%Ex", "07/01/96"}, {"%EX", "09:05:03"}, {"%Ey", "96"}, {"%EY", "1996"},
    {"%Od", "01"}, {"%Oe", " 1"}, {"%OH", "09"}, {"%Oy", "96"}, {"%Oq", "%Oq"}, {"%Ez", "%Ez"},
    {"%E", "%E"}, {"%O", "%O"}, {"at %H:%M on %d.%m.%Y!", "at 09:05 on 01.07.1996!"},
    {"", ""},
};

/* Runs n rows against one time. The returned length leaves out the terminator, and the 128 bytes
   must hold the longest text in a table, or the row fails as an overflow. */
static void check_cases(const struct fmt_case *cases, unsigned n, const struct tm *tm) {
    char buf[128];
    for (unsigned i = 0; i < n; ++i) {
        size_t len = strftime(buf, sizeof buf, cases[i].format, tm);
        CHECK_STR(buf, cases[i].text);
        CHECK_EQ(len, strlen(cases[i].text));
    }
}

/* Carries its own time, for results that turn on the date, the hour or the daylight flag. */
struct tm_case {
    struct tm tm;
    const char *format;
    const char *text;
};

/* The flags 2 and -1 both select the daylight name, since any nonzero tm_isdst does here. In the
   wild row each field keeps its lowest digits: 123 minutes give 23, yday 1000 + 1 gives 001, and
   year 99999 + 1900 = 101899 gives 1899. */
static const struct tm_case edge_cases[] = {
    {{0, 0, 0, 1, 0, 95, 0, 0, 0}, "%U %W %V", "01 00 01"},    /* 1995-01-01, Sunday */
    {{0, 0, 0, 1, 0, 96, 1, 0, 0}, "%U %W %V", "00 01 01"},    /* 1996-01-01, Monday */
    {{0, 0, 0, 6, 0, 96, 6, 5, 0}, "%U %W", "00 01"},          /* 1996-01-06, Saturday */
    {{0, 0, 0, 5, 0, 96, 0, 4, 0}, "%e|%I|%u|%p", " 5|12|7|AM"},
    {{0, 0, 12, 5, 0, 96, 0, 4, 0}, "%I %p %r", "12 PM 12:00:00 PM"},
    {{0, 0, 23, 5, 0, 96, 0, 4, 0}, "%I %p", "11 PM"},
    {{0, 0, 0, 5, 0, 105, 0, 4, 0}, "%C %y %Y", "20 05 2005"},
    {{0, 0, 0, 5, 0, 96, 0, 4, 2}, "%Z", "EDT"},
    {{0, 0, 0, 5, 0, 96, 0, 4, -1}, "%Z", "EDT"},
    {{0, 0, 0, 31, 11, 96, 2, 365, 0}, "%j", "366"},
    /* wild fields give fixed widths and never overrun */
    {{-5, 123, 7777, 100, 11, 99999, 6, 1000, 0}, "%S %M %H %d %j %Y", "05 23 77 00 001 1899"},
    {{0, 0, 0, 1, 12, 96, 7, 0, 0}, "%a %b", "? ?"},
};

static void test_edges(void) {
    char buf[128];
    for (unsigned i = 0; i < sizeof edge_cases / sizeof edge_cases[0]; ++i) {
        size_t len = strftime(buf, sizeof buf, edge_cases[i].format, &edge_cases[i].tm);
        CHECK_STR(buf, edge_cases[i].text);
        CHECK_EQ(len, strlen(edge_cases[i].text));
    }
    /* %c in the C locale is "%a %b %d %H:%M:%S %Y" */
    char c1[64], c2[64];
    strftime(c1, sizeof c1, "%c", &monday);
    strftime(c2, sizeof c2, "%a %b %d %H:%M:%S %Y", &monday);
    CHECK_STR(c1, c2);
}

/* The size passed counts the terminator. A result that does not fit returns 0 but leaves the part
   that did fit, terminated, as long as the size is not 0. */
static void test_buffers(void) {
    char buf[32];
    /* "1996-07-01" is 10 bytes: 10 fails, 11 fits */
    memset(buf, 'x', sizeof buf);
    CHECK_EQ(strftime(buf, 10, "%Y-%m-%d", &monday), 0);
    CHECK_STR(buf, "1996-07-0");                 /* truncated, terminated */
    CHECK_EQ(strftime(buf, 11, "%Y-%m-%d", &monday), 10);
    CHECK_STR(buf, "1996-07-01");
    /* Refilled so that an untouched first byte can be told from a stored terminator in the next
       two checks. */
    memset(buf, 'x', sizeof buf);
    CHECK_EQ(strftime(buf, 0, "%Y", &monday), 0);
    CHECK_EQ(buf[0], 'x');                       /* max 0 stores nothing */
    CHECK_EQ(strftime(buf, 1, "%Y", &monday), 0);
    CHECK_EQ(buf[0], 0);
    /* Success with an empty result also returns 0, so the return value alone cannot tell it from
       an overflow. */
    CHECK_EQ(strftime(buf, 1, "", &monday), 0);
    CHECK_EQ(strftime(buf, 5, "%Y", &monday), 4);
    /* The literal "ab" and the terminator use all three bytes, so nothing of the nested %c format
       gets in. */
    CHECK_EQ(strftime(buf, 3, "ab%c", &monday), 0);
    CHECK_STR(buf, "ab");
    CHECK_EQ(strftime(buf, sizeof buf, NULL, &monday), 0);
    CHECK_EQ(strftime(buf, sizeof buf, "%Y", NULL), 0);
    CHECK_EQ(strftime(NULL, 10, "%Y", &monday), 0);
}

/* Needs the era time object. 1996 is year 1996 - 1989 + 1 = 8 of Nova, and July is past the
   anniversary. The twelve alternative digits cover 0 to 11, so 96 and 26 fall back to plain
   digits, while %Od pads 1 to "zrun". Conversions without E or O keep plain digits. */
static const struct fmt_case era_cases[] = {
    {"%EC", "Nova"}, {"%Ey", "8"}, {"%EY", "Nova 8"}, {"%Ex", "Nova 8/07"},
    {"%Ec", "Nova 8/07 09:05:03"}, {"%Od", "zrun"}, {"%Oe", " un"}, {"%OH", "nv"},
    {"%OI", "nv"}, {"%Om", "sp"}, {"%OM", "ci"}, {"%OS", "tr"}, {"%Ou", "un"}, {"%Ow", "un"},
    {"%Oy", "96"}, {"%OU", "26"}, {"%d %H", "01 09"}, {"%x", "[]"},
};

static void test_eras(void) {
    use_era_locale("[%x]");
    check_cases(era_cases, sizeof era_cases / sizeof era_cases[0], &monday);
    char buf[64];
    struct tm t = monday;
    /* 1990 - 1989 + 1 would be 2, but 5 January comes before 8 January, which takes one off. */
    t.tm_year = 90; t.tm_mon = 0; t.tm_mday = 5;       /* before the era's anniversary */
    strftime(buf, sizeof buf, "%EY", &t);
    CHECK_STR(buf, "Nova 1");
    /* 1950 - 1926 + 1 = 25, less one because June comes before 25 December. */
    t.tm_year = 50; t.tm_mon = 5; t.tm_mday = 1;
    strftime(buf, sizeof buf, "%EC|%Ey|%EY", &t);
    CHECK_STR(buf, "Vetus|24|Vetus24");
    t.tm_year = 89; t.tm_mon = 0; t.tm_mday = 7;       /* last day of the closed era */
    strftime(buf, sizeof buf, "%EC", &t);
    CHECK_STR(buf, "Vetus");
    t.tm_year = -150; t.tm_mon = 5; t.tm_mday = 1;     /* 1750: no era contains it */
    strftime(buf, sizeof buf, "%EC %Ey %EY", &t);
    CHECK_STR(buf, "%EC %Ey %EY");
    /* This entry's own format puts the number before the name. */
    t.tm_year = -50;                                   /* 1850, a "-" era */
    strftime(buf, sizeof buf, "%EY", &t);
    CHECK_STR(buf, "50 Ante");
    /* a locale format naming itself twice still ends */
    use_era_locale("<%x|%x|%c>");
    /* The inner %x conversions expand to nothing while %x is being expanded, but %c still gives
       its 24 characters: 3 + 24 + 1 = 28. */
    CHECK_EQ(strftime(buf, sizeof buf, "%x", &monday), 28);
    CHECK_STR(buf, "<||Mon Jul 01 09:05:03 1996>");
    use_c_time();
}

/* Sizes and results count wide characters, not bytes: the text has 14 and needs room for 15. The
   memcmp covers 15 so that the terminator is compared too. */
static void test_wide(void) {
    wchar_t w[32];
    CHECK_EQ(wcsftime(w, 32, L"%Y-%m-%d %a", &monday), 14);
    CHECK(memcmp(w, L"1996-07-01 Mon", 15 * sizeof(wchar_t)) == 0);
    CHECK_EQ(wcsftime(w, 14, L"%Y-%m-%d %a", &monday), 0);
    CHECK_EQ(wcsftime(w, 15, L"%Y-%m-%d %a", &monday), 14);
    w[0] = L'x';
    CHECK_EQ(wcsftime(w, 0, L"%Y", &monday), 0);
    CHECK_EQ(w[0], L'x');
    CHECK_EQ(wcsftime(w, 32, L"", &monday), 0);
}

/* The zone must be set before the first table runs, as its %Z row expects EST. test_eras puts the
   C time object back before test_wide. */
int main(void) {
    _putenv("TZ=EST5EDT,4,1,0,3600,10,-1,0,7200,3600");
    _tzset();
    check_cases(c_cases, sizeof c_cases / sizeof c_cases[0], &monday);
    test_edges();
    test_buffers();
    test_eras();
    test_wide();
    return TEST_DONE();
}
