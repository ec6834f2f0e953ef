/* The C99 printf and scanf forms beyond the library's own: snprintf never
 * writes past its size and returns the full length (size 0 with a null
 * buffer included); the v-forms of scanf read strings and streams. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include "harness.h"

/* Drives the formatted input and output functions with tables of formats and compares both the
   text and the return value. The small variadic wrappers exist because the v-forms take a va_list,
   which only a function with variable arguments can build; each closes its list before returning
   the library's result. main() runs the conversion table first, then truncation, scanning, wide
   text and finally real streams through a temporary file that is removed after each use. */
static int scan_v(const char *text, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = vsscanf(text, format, ap);
    va_end(ap);
    return n;
}

static int print_v(char *buf, size_t size, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buf, size, format, ap);
    va_end(ap);
    return n;
}

static int wscan_v(const wchar_t *text, const wchar_t *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = vswscanf(text, format, ap);
    va_end(ap);
    return n;
}

/* C99's size letters and "%a" in the C99 forms; the library's own sprintf
 * keeps its letters (an unknown one is printed). */
static void c99_conversions(void)
{
    /* kind names the argument to pass: 0 a long long, 1 an int, 2 a double. The wanted texts
       include reductions and roundings: %hhd of 300 keeps 300 - 256 = 44, and %.0a of 1.5 is a tie
       that goes to the even digit 2. With %010a the padding zeros go after the 0x. */
    static const struct { const char *format; int kind; long long i; double d; const char *want; } cases[] = {
        {"%lld", 0, 1LL << 40, 0, "1099511627776"},
        {"%lld", 0, -9223372036854775807LL - 1, 0, "-9223372036854775808"},
        {"%llu", 0, -1LL, 0, "18446744073709551615"},
        {"%llx", 0, 0xFFFFFFFFFLL, 0, "fffffffff"},
        {"%#llo", 0, 8, 0, "010"},
        {"%+lld", 0, 5, 0, "+5"},
        {"%020lld", 0, -42, 0, "-0000000000000000042"},
        {"%'lld", 0, 1234567, 0, "1234567"},         /* the C locale has no grouping */
        {"%.12lld", 0, 77, 0, "000000000077"},
        {"%jd", 0, -5, 0, "-5"},
        {"%hhd", 1, 300, 0, "44"},
        {"%hhu", 1, 511, 0, "255"},
        {"%zu", 1, 7, 0, "7"},
        {"%td", 1, -9, 0, "-9"},
        {"%a", 2, 0, 1.0, "0x1p+0"},
        {"%a", 2, 0, 0.1, "0x1.999999999999ap-4"},
        {"%A", 2, 0, -2.5, "-0X1.4P+1"},
        {"%.1a", 2, 0, 0.1, "0x1.ap-4"},
        {"%.0a", 2, 0, 1.5, "0x2p+0"},
        {"%#a", 2, 0, 1.0, "0x1.p+0"},
        {"%12.3a", 2, 0, 1.0, "  0x1.000p+0"},
        {"%-10a|", 2, 0, 1.5, "0x1.8p+0  |"},
        {"%010a", 2, 0, 1.5, "0x001.8p+0"},
        {"%a", 2, 0, 0.0, "0x0p+0"},
        {"%a", 2, 0, 1e300, "0x1.7e43c8800759cp+996"},
        {"%F", 2, 0, 2.5, "2.500000"},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char buf[64];
        int n;
        /* A variadic argument is not converted to suit the format, so each kind needs a call of
           its own with the right type. */
        if (cases[i].kind == 0) n = snprintf(buf, sizeof buf, cases[i].format, cases[i].i);
        else if (cases[i].kind == 1) n = snprintf(buf, sizeof buf, cases[i].format, (int)cases[i].i);
        else n = snprintf(buf, sizeof buf, cases[i].format, cases[i].d);
        CHECK_STR(buf, cases[i].want);
        CHECK_EQ(n, (long long)strlen(cases[i].want));
    }
    long long count = 0;
    signed char small = 0;
    char buf[32];
    /* %lln stores the 3 characters written so far as a long long, and %hhn stores 5 after the
       literal "de" as a signed char. */
    snprintf(buf, sizeof buf, "abc%llnde%hhn", &count, &small);
    CHECK_EQ(count, 3);
    CHECK_EQ(small, 5);
    /* the C99 scanf forms read 64-bit and char-sized integers */
    long long big = 0;
    unsigned long long ubig = 0;
    signed char c8 = 0;
    size_t z = 0;
    int consumed = 0;
    /* %n stores the position but is not counted as a conversion, hence 5 and not 6. The position
       is the whole text: 12 + 20 + 20 + 2 + 2 characters and 4 spaces make 60. */
    CHECK_EQ(scan_v("123456789012 -9223372036854775808 18446744073709551615 -7 42",
                    "%lld %lld %llu %hhd %zu%n", &big, &count, &ubig, &c8, &z, &consumed), 5);
    CHECK_EQ(big, 123456789012LL);
    CHECK_EQ(count, -9223372036854775807LL - 1);
    CHECK(ubig == 18446744073709551615ULL);
    CHECK_EQ(c8, -7);
    CHECK_EQ(z, 42);
    CHECK_EQ(consumed, 60);
    CHECK_EQ(scan_v("0x1fffffffff", "%llx", &ubig), 1);
    CHECK(ubig == 0x1fffffffffULL);
    /* the library's own printf family keeps its letters */
    sprintf(buf, "%zu|%a", (size_t)7, 1.0);
    /* Here z is an unknown letter and is printed as itself, the u follows as ordinary text, and %a
       gives just "a". */
    CHECK_STR(buf, "zu|a");
}

int main(void)
{
    c99_conversions();
    /* The full text has 17 characters, so size 18 just holds it with its terminator, 17 loses the
       last letter and 1 leaves room for the terminator alone. */
    static const struct { size_t size; const char *stored; } cases[] = {
        {100, "value 42 and text"}, {18, "value 42 and text"}, {17, "value 42 and tex"},
        {9, "value 42"}, {2, "v"}, {1, ""},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char buf[32];
        /* The filler lets the check below see a write beyond the terminator. */
        memset(buf, '#', sizeof buf);
        CHECK_EQ(snprintf(buf, cases[i].size, "value %d and %s", 42, "text"), 17);
        CHECK_STR(buf, cases[i].stored);
        size_t len = strlen(cases[i].stored);
        CHECK(len + 1 >= sizeof buf || buf[len + 1] == '#');   /* nothing past the terminator */
        memset(buf, '#', sizeof buf);
        CHECK_EQ(print_v(buf, cases[i].size, "value %d and %s", 42, "text"), 17);
        CHECK_STR(buf, cases[i].stored);
    }
    /* "abc", the dash and a field of five characters make 9, whichever way 2.25 is rounded. */
    CHECK_EQ(snprintf(NULL, 0, "%s-%05.1f", "abc", 2.25), 9);
    char one = 'x';
    CHECK_EQ(snprintf(&one, 0, "abc"), 3);
    CHECK_EQ(one, 'x');                                        /* size 0 writes nothing */

    int a = 0;
    double d = 0;
    char word[16];
    CHECK_EQ(scan_v("17 2.5 hello", "%d %lf %15s", &a, &d, word), 3);
    CHECK_EQ(a, 17);
    CHECK(d == 2.5);
    CHECK_STR(word, "hello");
    CHECK_EQ(scan_v("", "%d", &a), -1);                        /* input failure */
    CHECK_EQ(scan_v("x", "%d", &a), 0);                        /* matching failure */

    wchar_t wbuf[16];
    CHECK_EQ(swprintf(wbuf, 16, L"%d-%ls", 7, L"ab"), 4);
    CHECK(wcscmp(wbuf, L"7-ab") == 0);
    /* Unlike snprintf, the wide form answers a short buffer with a negative value and not with the
       needed length. */
    CHECK(swprintf(wbuf, 3, L"%d", 12345) < 0);               /* does not fit */
    int w = 0;
    CHECK_EQ(swscanf(L"  99", L"%d", &w), 1);
    CHECK_EQ(w, 99);
    CHECK_EQ(wscan_v(L"5 6", L"%d %d", &a, &w), 2);
    CHECK(a == 5 && w == 6);

    FILE *f = fopen("stdio_extras.tmp", "w+");
    CHECK(f != NULL);
    if (f) {
        fputs("31 fish\n", f);
        /* A stream opened for update needs a repositioning between writing and reading. */
        rewind(f);
        int n = 0;
        char what[8];
        va_list none;
        (void)none;
        CHECK_EQ(fscanf(f, "%d %7s", &n, what), 2);
        CHECK(n == 31 && strcmp(what, "fish") == 0);
        fclose(f);
        remove("stdio_extras.tmp");
    }
    /* the wide stream forms: the bytes of the multibyte text */
    f = fopen("stdio_extras.tmp", "w+");
    CHECK(f != NULL);
    if (f) {
        /* In a wide format %ls takes wide text and plain %s takes bytes; 2 + 1 + 4 + 1 + 6 + 1
           gives 15. */
        CHECK_EQ(fwprintf(f, L"%d %ls %s|", 12, L"wide", "narrow"), 15);
        rewind(f);
        char line[32];
        CHECK(fgets(line, sizeof line, f) != NULL && strcmp(line, "12 wide narrow|") == 0);
        rewind(f);
        int n = 0;
        wchar_t ws[8];
        CHECK_EQ(fwscanf(f, L"%d %7ls", &n, ws), 2);
        CHECK(n == 12 && wcscmp(ws, L"wide") == 0);
        /* Still 0 after fwprintf and fwscanf: in this library wide transfers alone do not set the
           orientation. An argument of 0 only asks. */
        CHECK_EQ(fwide(f, 0), 0);          /* no orientation asked for yet */
        CHECK_EQ(fwide(f, 5), 1);          /* the first request fixes it */
        CHECK_EQ(fwide(f, -1), 1);
        CHECK_EQ(fwide(f, 0), 1);
        fclose(f);
        remove("stdio_extras.tmp");
    }
    /* A null stream is answered with 0 instead of being dereferenced. */
    CHECK_EQ(fwide(NULL, 1), 0);
    return TEST_DONE();
}
