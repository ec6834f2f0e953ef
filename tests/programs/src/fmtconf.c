/* fmtconf.c - a table-driven run of printf and scanf conversions: flags,
 * widths, precisions, length modifiers, %e/%f/%g rounding, %x/%o, %n, %c,
 * %s precision, snprintf truncation, scanf widths, scansets, %n and return
 * values, strtod/strtol/strtoul edge cases.  Each line shows the format,
 * the text produced and the return value.
 *
 * Left out on purpose, because this library defines them its own way:
 * %p (upper-case digits without prefix), %F (a plain letter unless the IEEE
 * variants are used), infinities and NaNs, exact decimal ties (rounded half
 * up), more than 15 significant digits of an inexact value (digits past the
 * double's precision print as zeros), %#o with a precision or of zero,
 * scanset ranges, "0x" alone under %x, strtod of hexadecimal, infinity, NaN,
 * subnormal results and more than 20 significant digits. */
#include <errno.h>
#include <float.h>
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counts table rows and labelled checks: show and expect add one per call, and scanf_table and
   number_tables add one per row. The %n, snprintf, fprintf and fscanf lines are printed directly
   and do not enter the count that main prints last. */
static int total;

/* The format goes out as an argument of %s, so its own percent signs are not interpreted again.
   The brackets make leading and trailing blanks of the result visible. */
static void show(const char *fmt, const char *buf, int n)
{
    printf("%-14s [%s] %d\n", fmt, buf, n);
    total++;
}

/* v is passed as an int whatever the conversion, so a row may only use conversions that take an
   int-sized argument. The rows with a star are picked out by their format text in printf_tables,
   and their v is ignored. */
struct icase { const char *fmt; int v; };
/* The values are chosen for flag conflicts and narrowing. In "%08.3d" the precision cancels the
   zero flag, so 7 gives five blanks and 007; "%hd" of 70000 keeps 16 bits and gives 4464, which is
   70000 - 65536. A closing "|" in a format marks where right-hand padding ends. */
static const struct icase ints[] = {
    { "%d", 0 }, { "%d", -1 }, { "%d", INT_MAX }, { "%d", INT_MIN }, { "%i", 42 },
    { "%5d", 42 }, { "%-5d|", 42 }, { "%05d", 42 }, { "%05d", -42 }, { "%+d", 42 }, { "%+d", -42 },
    { "% d", 42 }, { "% d", -42 }, { "%+ d", 42 }, { "% +d", 42 }, { "%-+6d|", 7 }, { "%-06d|", 7 },
    { "%.3d", 7 }, { "%.3d", -7 }, { "%8.3d", -7 }, { "%-8.3d|", 7 }, { "%08.3d", 7 }, { "%.0d", 0 },
    { "%5.0d|", 0 }, { "%.0d", 1 }, { "%+.0d", 0 }, { "%hd", 70000 }, { "%hd", -32769 }, { "%hu", 65537 },
    { "%x", 255 }, { "%X", 255 }, { "%#x", 255 },
    { "%#X", 255 }, { "%#x", 0 }, { "%#o", 8 }, { "%o", 8 }, { "%#10x|", 255 }, { "%-#10x|", 255 },
    { "%#010x", 255 }, { "%010x", -1 }, { "%u", -1 }, { "%x", -1 }, { "%o", -1 }, { "%.5x", 0xab },
    { "%#.5x", 0xab }, { "%12.5o|", 511 }, { "%c", 'A' }, { "%3c|", 'B' }, { "%-3c|", 'C' },
    { "%c", 255 }, { "%%", 0 }, { "%5%", 0 }, { "%-5%|", 0 }, { "%'d", 1234567 }, { "%1d", 12345 },
    { "%*d", 0 }, { "%.*d", 0 },
};

struct llcase { const char *fmt; long long v; };
/* Each row must carry the l modifier, because printf_tables casts v to long before the call. The
   lowest 32-bit value is written as -2147483647 - 1 because 2147483648 alone does not fit a 32-bit
   int. */
static const struct llcase lls[] = {
    { "%ld", 2147483647 }, { "%ld", -2147483647 - 1 }, { "%lx", 0xdeadbeef }, { "%lu", 4000000000U },
    { "%-12ld|", -5 }, { "%+.4li", 33 }, { "%#lo", 8 },
};

struct dcase { const char *fmt; double v; };
/* Many rows sit on either side of a switch or a carry. 9.96 under "%.1f" carries into a new digit
   and gives 10.0, and 9.9996 under "%.3e" becomes 1.000e+01. "%g" keeps 0.0001 as it is but turns
   0.00001 into 1e-05, and it writes 100000 in full but 1000000 as 1e+06. */
static const struct dcase dbls[] = {
    { "%f", 0.0 }, { "%f", -0.0 }, { "%f", 1.0 }, { "%f", -1.0 }, { "%f", 3.14159265358979 }, { "%.2f", 3.14159 },
    { "%.0f", 3.7 }, { "%.0f", 0.3 }, { "%#.0f", 3.0 }, { "%10.3f|", -3.14159 }, { "%-10.3f|", 3.14159 },
    { "%010.3f", -3.14159 }, { "%+.3f", 3.14159 }, { "% .3f", 3.14159 }, { "%.3f", 0.0006 }, { "%.3f", 0.0004 },
    { "%.1f", 0.96 }, { "%.1f", 9.96 }, { "%.2f", 99.996 }, { "%f", 1e10 }, { "%.3f", 123456.789 },
    { "%f", 1e-7 }, { "%.10f", 1e-7 }, { "%f", 123456789.0 }, { "%.1f", 1e15 }, { "%f", 4294967296.0 },
    { "%e", 0.0 }, { "%e", 1.0 }, { "%e", -1.0 }, { "%e", 123.456 }, { "%E", 123.456 }, { "%.2e", 123.456 },
    { "%.0e", 123.456 }, { "%#.0e", 123.456 }, { "%e", 1e100 }, { "%e", 1e-100 }, { "%e", 1.5e300 },
    { "%e", 2.2250738585072014e-308 }, { "%e", 1.7976931348623157e308 }, { "%.3e", 9.9996 }, { "%.3e", 9.9994 },
    { "%15.4e|", -6.02214076e23 }, { "%-15.4e|", 6.02214076e23 }, { "%015.4e", 6.02214076e23 }, { "%+e", 1e-5 },
    { "%.10e", 1.0 / 3.0 }, { "%.14e", 2.0 / 3.0 }, { "%g", 0.0 }, { "%g", 1.0 }, { "%g", 0.1 }, { "%g", 100000.0 },
    { "%g", 1000000.0 }, { "%g", 123456.0 }, { "%g", 1234567.0 }, { "%g", 0.0001 }, { "%g", 0.00001 },
    { "%g", 0.000123456789 }, { "%G", 1e-10 }, { "%g", 1e100 }, { "%.0g", 123.0 }, { "%.1g", 0.96 }, { "%.2g", 0.996 },
    { "%.3g", 1234.5 }, { "%.10g", 1.0 / 3.0 }, { "%.15g", 0.1 }, { "%.15g", 1.0 / 7.0 }, { "%#g", 1.0 },
    { "%#g", 123456789.0 }, { "%#.3g", 1.0 }, { "%#.0g", 5.0 }, { "%10g|", 1.5 }, { "%-10g|", 1.5 }, { "%010g", -1.5 },
    { "%+g", 0.0 }, { "% g", 2.5e-5 }, { "%g", -0.0 }, { "%g", 1e15 }, { "%g", 1e16 }, { "%.15g", 9007199254740992.0 },
    { "%.3f", 2.0626 }, { "%.2e", 1.0651 },
};

struct scase { const char *fmt; const char *v; };
/* A precision limits how many characters are taken before the width pads them: "%10.3s|" of
   "hello" gives seven blanks, then hel. The last two formats need other argument lists, which
   printf_tables supplies by comparing the format text. */
static const struct scase strs[] = {
    { "%s", "hello" }, { "%10s|", "hello" }, { "%-10s|", "hello" }, { "%.3s", "hello" }, { "%.0s|", "hello" },
    { "%10.3s|", "hello" }, { "%-10.3s|", "hello" }, { "%.10s", "hi" }, { "%s", "" }, { "%5s|", "" },
    { "%.*s", "abcdef" }, { "%s%s", "ab" },
};

static void printf_tables(void)
{
    /* 256 bytes are enough because the very large doubles appear only under %e and %g. A row such
       as 1e300 under "%f" would write over 300 characters and overrun the buffer. */
    char buf[256];
    for (size_t i = 0; i < sizeof ints / sizeof ints[0]; i++) {
        int n;
        /* A negative width from an argument means the minus flag with its absolute value, so 99
           comes out followed by four blanks. In the branch below, the negative precision counts as
           absent, so 0 prints as 0, whereas "%.0d" of 0 prints nothing. */
        if (!strcmp(ints[i].fmt, "%*d")) n = sprintf(buf, ints[i].fmt, -6, 99);
        else if (!strcmp(ints[i].fmt, "%.*d")) n = sprintf(buf, ints[i].fmt, -1, 0);
        else n = sprintf(buf, ints[i].fmt, ints[i].v);
        show(ints[i].fmt, buf, n);
    }
    for (size_t i = 0; i < sizeof lls / sizeof lls[0]; i++) {
        const char *f = lls[i].fmt;
        int n;
        /* The cast makes the argument match the l modifier. Passing the long long itself would be
           wrong where long is narrower. */
        n = sprintf(buf, f, (long)lls[i].v);
        show(f, buf, n);
    }
    for (size_t i = 0; i < sizeof dbls / sizeof dbls[0]; i++) {
        int n = sprintf(buf, dbls[i].fmt, dbls[i].v);
        show(dbls[i].fmt, buf, n);
    }
    for (size_t i = 0; i < sizeof strs / sizeof strs[0]; i++) {
        int n;
        /* The precision 4 is supplied here, so "abcdef" is cut to abcd. The "%s%s" row passes the
           same string twice. */
        if (!strcmp(strs[i].fmt, "%.*s")) n = sprintf(buf, strs[i].fmt, 4, strs[i].v);
        else if (!strcmp(strs[i].fmt, "%s%s")) n = sprintf(buf, strs[i].fmt, strs[i].v, strs[i].v);
        else n = sprintf(buf, strs[i].fmt, strs[i].v);
        show(strs[i].fmt, buf, n);
    }
    /* Long double, positional arguments, widths and precisions from arguments. */
    int n = sprintf(buf, "%Lf %.3Le %Lg", 1.5L, 12345.678L, 0.0001L); show("%Lf %.3Le %Lg", buf, n);
    n = sprintf(buf, "%*.*f|", 10, 2, 3.14159); show("%*.*f|", buf, n);
    /* Numbered arguments may be used out of order and more than once: the result is "b a b". */
    n = sprintf(buf, "%2$s %1$s %2$s", "a", "b"); show("%2$s %1$s %2$s", buf, n);
    /* Width and precision are numbered arguments too: width 9 and precision 3 applied to the third
       argument give four blanks, then 2.718. */
    n = sprintf(buf, "%3$*1$.*2$f|", 9, 3, 2.71828); show("%3$*1$.*2$f|", buf, n);
    n = sprintf(buf, "%1$d %1$x %1$o", 255); show("%1$d %1$x %1$o", buf, n);
    n = sprintf(buf, "%-*d|", 6, 5); show("%-*d|", buf, n);
    /* The label passed to show differs from the real format so that this line can be told from
       other star widths. The result equals that of "%-*d|" with 6. */
    n = sprintf(buf, "%*d|", -6, 5); show("%*d| (-6)", buf, n);
    /* The negative precision is treated as omitted, so the default of six digits applies and
       2.500000 is printed. */
    n = sprintf(buf, "%.*f", -3, 2.5); show("%.*f (-3)", buf, n);
    int na = -1, nb = -1;
    /* %n stores the characters written so far and writes none itself: na becomes 1, nb becomes 2,
       and the return value is 3. */
    n = sprintf(buf, "a%nb%nc", &na, &nb); show("a%nb%nc", buf, n);
    printf("%%n: %d %d\n", na, nb);
    int n1 = -1, n2 = -1; short hn = -1;
    /* n1 receives 5 after 12345, and hn receives 9 after the blank and xyz; the bar makes the
       return value 10. %hn stores a short, so it needs a short target, which is then widened into
       n2. */
    n = sprintf(buf, "%d%n %s%hn|", 12345, &n1, "xyz", &hn); n2 = hn;
    printf("%%n: %d %d (%s) %d\n", n1, n2, buf, n);
    /* snprintf: truncation keeps the terminator and returns the full length. */
    static const size_t sizes[] = { 0, 1, 2, 5, 6, 7, 100 };
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; i++) {
        /* Refilled for each size, so a terminator that was not written would show up as trailing #
           signs. */
        char small[8] = "#######";
        /* The full text "abc=12" has six characters, so size 6 leaves "abc=1" and size 7 is the
           first that holds it all. Size 0 passes NULL, which is allowed as nothing is stored. Size
           100 is capped at 8, the real length of small. */
        n = snprintf(sizes[i] ? small : NULL, sizes[i] > 8 ? 8 : sizes[i], "%s=%d", "abc", 12);
        printf("snprintf size %lu: %d [%s]\n", (unsigned long)sizes[i], n, sizes[i] ? small : "-");
    }
    /* fprintf to a file: return values add up to the file's size. */
    FILE *f = fopen("fc_out.bin", "wb");
    long sum = 0;
    /* Binary mode keeps each newline one byte, which is what lets the sum of the return values
       equal the position and the file size. */
    for (int i = 0; i < 500; i++) sum += fprintf(f, "%d:%.3e:%-6s|%x\n", i, i * 1.5, "ab", i * 31);
    long pos = ftell(f);
    fclose(f);
    f = fopen("fc_out.bin", "rb");
    fseek(f, 0, SEEK_END);
    printf("fprintf: returned %ld, position %ld, size %ld\n", sum, pos, ftell(f));
    fclose(f);
    remove("fc_out.bin");
}

/* scanf: "sig" gives the kinds of the pointers: i int, u unsigned, h short,
 * f float, d double, s string, c 4 characters, n int for %n. */
struct sccase { const char *in, *fmt, *sig; };
/* Each sig letter stands for one pointer, in argument order, and must agree with the type the
   conversion stores. Suppressed conversions get no letter, as in "%*d %d" with "i". A row may have
   at most four letters, since the arrays in scanf_table have four slots. */
static const struct sccase scans[] = {
    { "42", "%d", "i" }, { "  -17 rest", "%d", "i" }, { "+8", "%d", "i" }, { "12345", "%3d%d", "ii" },
    { "0x1f", "%i", "i" }, { "017", "%i", "i" }, { "-0x10", "%i", "i" }, { "99", "%i", "i" }, { "ff", "%x", "u" },
    { "0XFF", "%x", "u" }, { "777", "%o", "u" }, { "4294967295", "%u", "u" }, { "-1", "%u", "u" }, { "x", "%d", "i" },
    { "", "%d", "i" }, { "   ", "%d", "i" }, { "12 34", "%d %d", "ii" }, { "12,34", "%d,%d", "ii" }, { "12;34", "%d,%d", "ii" },
    { "12abc", "%d%s", "is" }, { "7 8 9", "%*d %d", "i" }, { "70000", "%hd", "h" }, { "-5", "%hd", "h" },
{ "123456", "%ld", "i" }, { "3.25", "%f", "f" },
    { "-1.5e3", "%lf", "d" }, { "1e-5x", "%lf%s", "ds" }, { ".5", "%lf", "d" }, { "5.", "%lf", "d" },
    { "1.2.3", "%lf%lf", "dd" }, { "12345.678", "%5lf%lf", "dd" }, { "abc", "%lf", "d" },
    { "0.1 0.2", "%f %lf", "fd" }, { "hello world", "%s %s", "ss" }, { "hello world", "%3s%s", "ss" },
    { "  leading", "%s", "s" }, { "abcdef", "%4c", "c" }, { " x", "%c", "c" }, { " x", " %c", "c" },
    { "abc]def", "%[]abc]", "s" }, { "abcdef", "%[abc]%s", "ss" }, { "hello, world", "%[^,], %s", "ss" },
    { "key=value;", "%[^=]=%[^;]", "ss" }, { "xyz", "%[abc]", "s" }, { "abcabc", "%2[abc]%s", "ss" },
    { "ab", "%c%n", "cn" }, { "  42  x", "%d%n %n", "inn" }, { "a %b", "a%%b%n", "n" }, { "100%", "%d%%", "i" },
    { "abc", "ab%n", "n" }, { "abc", "abd%n", "n" }, { "10 20 30", "%d %d %d %d", "iiii" }, { "1 2", "%d %d %d", "iii" },
    { "3 apples", "%d apples%n", "in" }, { "3 pears", "%d apples%n", "in" }, { "\t\n 5", "%d", "i" },
    { "2147483647", "%d", "i" }, { "-2147483648", "%d", "i" }, { "0", "%x", "u" }, { "0", "%i", "i" },
    { "1 2", "%d%*[ ]%d", "ii" }, { "nothing", "", "" }, { "   ", " ", "" },
    { "ab", "%5c", "c" }, { "-", "%d", "i" }, { "+", "%u", "u" }, { "\n", "%[^\n]", "s" }, { "0x1g", "%x%s", "us" },
    { "9", "%o", "u" }, { "12", "%1d%1d", "ii" }, { "abc def", "%*s %s", "s" }, { "a,b", "%*[^,],%s", "s" },
    { "10 20", "%2$d %1$d", "ii" }, { "5:6", "%d:%d%n", "iin" }, { "3.5e+2x", "%lf%c", "dc" }, { "-.5", "%f", "f" },
    { "0.000001e6", "%lf", "d" }, { "  \t-0", "%d%n", "in" }, { "077 0x1F 10", "%i %i %i", "iii" }, { "x1", "x%d", "i" },
};

static void scanf_table(void)
{
    for (size_t i = 0; i < sizeof scans / sizeof scans[0]; i++) {
        /* The targets are set afresh for each row to values that reveal a store that did not
           happen: "12;34" under "%d,%d" stops at the semicolon and prints 12 -7. */
        int iv[4] = { -7, -7, -7, -7 };
        unsigned uv[4] = { 7, 7, 7, 7 };
        short hv[4] = { -7, -7, -7, -7 };
                float fv[4] = { -7, -7, -7, -7 };
        double dv[4] = { -7, -7, -7, -7 };
        /* %c stores no terminator, so cv has a fifth byte for it, set together with the four #
           marks below. A %s target holds 31 characters and its terminator. */
        char sv[4][32], cv[4][5];
        void *p[4] = { 0, 0, 0, 0 };
        const char *sig = scans[i].sig;
        for (int k = 0; sig[k]; k++) {
            memset(sv[k], 0, sizeof sv[k]); strcpy(sv[k], "#"); memcpy(cv[k], "####", 5);
            switch (sig[k]) {
            case 'i': case 'n': p[k] = &iv[k]; break;
            case 'u': p[k] = &uv[k]; break;
            case 'h': p[k] = &hv[k]; break;
            case 'f': p[k] = &fv[k]; break;
            case 'd': p[k] = &dv[k]; break;
            case 's': p[k] = sv[k]; break;
            case 'c': p[k] = cv[k]; break;
            }
        }
        /* Four pointers are passed whatever the format uses; surplus arguments are ignored. With
           "%2$d %1$d" the input "10 20" stores 10 through p[1] and 20 through p[0], so the line
           ends in 20 10. */
        int r = sscanf(scans[i].in, scans[i].fmt, p[0], p[1], p[2], p[3]);
        printf("sscanf(\"%s\", \"%s\") = %d:", scans[i].in, scans[i].fmt, r);
        /* Every target is printed, even past the point where the conversion stopped, so the
           starting values are part of the expected output. */
        for (int k = 0; sig[k]; k++) {
            switch (sig[k]) {
            case 'i': case 'n': printf(" %d", iv[k]); break;
            case 'u': printf(" %u", uv[k]); break;
            case 'h': printf(" %d", hv[k]); break;
            case 'f': printf(" %.6g", fv[k]); break;
            case 'd': printf(" %.10g", dv[k]); break;
            case 's': printf(" [%s]", sv[k]); break;
            case 'c': printf(" [%.4s]", cv[k]); break;
            }
        }
        putchar('\n');
        total++;
    }
    /* fscanf from a file: mixed conversions, then the rest of the line. */
    FILE *f = fopen("fc_in.txt", "w");
    fputs("alpha 12 3.5\nbeta 13 4.25\ngamma x 5\ndelta 15 6.75\n", f);
    fclose(f);
    f = fopen("fc_in.txt", "r");
    char name[16], rest[64];
    int num, r;
    double d;
    /* The limit of 15 leaves room for the terminator in name. The loop ends on EOF only, so a
       partly matched line must be consumed in the body. */
    while ((r = fscanf(f, "%15s %d %lf", name, &num, &d)) != EOF) {
        printf("fscanf = %d: %s", r, name);
        if (r >= 2) printf(" %d", num);
        if (r == 3) printf(" %g", d);
        /* At "gamma x 5" the %d fails on x, which stays unread, and r is 1. fgets then takes "x 5"
           with its newline; without that, the next call would read x as a name. strcspn leaves the
           newline out of the printed text. */
        if (r < 3 && fgets(rest, sizeof rest, f)) printf(" (skipped \"%.*s\")", (int)strcspn(rest, "\n"), rest);
        putchar('\n');
    }
    fclose(f);
    remove("fc_in.txt");
}

struct numcase { const char *s; int base; };
/* The rows cover limits, prefixes and partial input. "102" in base 2 stops at the digit 2 and
   gives 2 with two characters used, and "08" in base 0 is read as octal, giving 0 with one used.
   Where long has 32 bits, "2147483648" is out of range for strtol but not for strtoul. */
static const struct numcase nums[] = {
    { "0", 10 }, { "  +123xyz", 10 }, { "-2147483648", 10 }, { "2147483647", 10 }, { "2147483648", 10 },
    { "-2147483649", 10 }, { "0x7fffffff", 16 }, { "0x", 16 }, { "0x", 0 }, { "0xg", 0 }, { "010", 0 }, { "0x1A", 0 },
    { "z", 36 }, { "Zz", 36 }, { "101", 2 }, { "102", 2 }, { "", 10 }, { "   ", 10 }, { "-", 10 }, { "4294967295", 10 },
    { "4294967296", 10 }, { "-1", 10 }, { "99999999999999999999", 10 }, { "  -0", 10 }, { "077", 8 }, { "08", 0 },
};

/* Many entries test where the number ends: "1e+" has no exponent digits, so only the 1 is used,
   while "  -1.5e3xyz" uses eight characters, counting the two blanks. */
static const char *dnums[] = {
    "0", "-0", "1", "  -1.5e3xyz", ".5", "5.", ".", "-.e1", "1e", "1e+", "1e-2", "1E2", "+.25", "123456789",
    "0.1", "1e308", "1.7976931348623157e308", "1e309", "2.2250738585072014e-308", "1e-400", "1e400",
    "0000000000000000000000001.5", "3.14159265358979323846", "12345678901234567890", "1e-5", "  \t 42",
    "abc", "-", "+", "9.999999999999999e22", "0.000000000000000000000000000001",
};

static void number_tables(void)
{
    for (size_t i = 0; i < sizeof nums / sizeof nums[0]; i++) {
        char *e1, *e2;
        /* The conversions set errno on a range error but do not clear it on success, so it is
           zeroed before each call and copied before the next one. */
        errno = 0;
        long l = strtol(nums[i].s, &e1, nums[i].base);
        int err1 = errno;
        errno = 0;
        unsigned long u = strtoul(nums[i].s, &e2, nums[i].base);
        int err2 = errno;
        /* atoi has no defined result for a value outside int, so it is called only when strtol
           gave a base 10 value that fits and reported no error; otherwise 0 is printed. Only
           ERANGE is named, so a library that sets EINVAL when there are no digits prints the same
           line. */
        printf("strtol(\"%s\", %d) = %ld used %d%s; strtoul = %lu used %d%s; atoi %d\n", nums[i].s, nums[i].base, l,
               (int)(e1 - nums[i].s), err1 == ERANGE ? " ERANGE" : "", u, (int)(e2 - nums[i].s),
               err2 == ERANGE ? " ERANGE" : "", nums[i].base == 10 && l == (int)l && !err1 ? atoi(nums[i].s) : 0);
        total++;
    }
    for (size_t i = 0; i < sizeof dnums / sizeof dnums[0]; i++) {
        char *e;
        errno = 0;
        double d = strtod(dnums[i], &e);
        int err = errno;
        double a = atof(dnums[i]);
        /* Only an infinity exceeds DBL_MAX, and it is printed as a word because its printf text
           differs between libraries. The largest finite entry still takes the other branch. A
           negative overflow would not be caught here, and the table has none. */
        if (d > DBL_MAX && a > DBL_MAX) printf("strtod(\"%s\") = +huge used %d%s; atof +huge\n", dnums[i],
                                               (int)(e - dnums[i]), err == ERANGE ? " ERANGE" : "");
        else printf("strtod(\"%s\") = %.15g used %d%s; atof %.15g\n", dnums[i], d, (int)(e - dnums[i]),
                    err == ERANGE ? " ERANGE" : "", a);
        total++;
    }
}

/* Cases where this library's results are its own: each is checked
 * against the library's defined result under zepcc and against the
 * system library's under the system compiler, and prints "ok" in both. */
#ifdef __ZEPCRT__
#define OWN(zep, sys) zep
#else
#define OWN(zep, sys) sys
#endif
/* A mismatch prints DIFFERS and both texts, but the run goes on and the exit status stays 0, so a
   failure is visible only in the output. */
static void expect(const char *what, const char *got, const char *want)
{
    printf("own: %-28s %s\n", what, strcmp(got, want) == 0 ? "ok" : "DIFFERS");
    if (strcmp(got, want) != 0) printf("     got [%s] want [%s]\n", got, want);
    total++;
}

static void own_results(void)
{
    char buf[128], *end;
    double d;
    unsigned u;
    int r;
    sprintf(buf, "%p", (void *)0x1A2B);                     /* upper case, no prefix */
    expect("%p", buf, OWN("1A2B", "0x1a2b"));
    /* All four values are exact in binary, so each is a true tie: rounding up gives 3 for 2.5, and
       rounding to even gives 2. */
    sprintf(buf, "%.0f %.0f %.1f %.2e", 0.5, 2.5, 0.25, 1.125);  /* exact ties round half up */
    expect("ties", buf, OWN("1 3 0.3 1.13e+00", "0 2 0.2 1.12e+00"));
    sprintf(buf, "%.17g %.20f", 0.1, 0.1);                  /* no digits past the double's precision */
    expect("%.17g %.20f of 0.1", buf, OWN("0.1 0.10000000000000000000", "0.10000000000000001 0.10000000000000000555"));
    sprintf(buf, "%F", 1.5);                                /* F is a conversion only in the IEEE variants */
    expect("%F", buf, OWN("F", "1.500000"));
    /* The starting value shows whether sscanf stored anything: it survives when "1e" is rejected. */
    d = -7;
    r = sscanf("1e", "%lf", &d);                            /* "1e" is no number */
    sprintf(buf, "%d %g", r, d);
    expect("sscanf 1e", buf, OWN("0 -7", "1 1"));
    /* The upper half of buf receives the scanned text, so the sprintf that follows can read it
       while writing its short result at the start without overlap. */
    r = sscanf("a-c", "%[a-c]", buf + 64);                  /* "-" is a member, no ranges */
    sprintf(buf, "%d %s", r, buf + 64);
    expect("scanset a-c", buf, OWN("1 a-c", "1 a"));
    r = sscanf("b-d", "%[a-c]", buf + 64);
    /* When nothing matched, buf + 64 still holds the text of the previous scan, so it is used only
       if r is 1. */
    sprintf(buf, "%d %s", r, r == 1 ? buf + 64 : "");
    expect("scanset b-d", buf, OWN("0 ", "1 b"));
    u = 7;
    r = sscanf("0x", "%x", &u);
    sprintf(buf, "%d %u", r, u);
    expect("sscanf 0x", buf, OWN("0 7", "1 0"));
    {                                                       /* strtod: decimal only */
        /* Named arrays are used so that end and the start belong to the same object, as the
           subtraction below requires. */
        static const char hex[] = "0x10", inf[] = "inf", sub[] = "4e-320";
        d = strtod(hex, &end);
        sprintf(buf, "%g %d", d, (int)(end - hex));
        expect("strtod 0x10", buf, OWN("0 1", "16 4"));
        d = strtod(inf, &end);
        /* Only the number of characters used is compared, which avoids printing an infinity. */
        sprintf(buf, "%d", (int)(end - inf));
        expect("strtod inf", buf, OWN("0", "3"));
        errno = 0;
        d = strtod(sub, &end);                              /* no subnormal results */
        /* The result is reduced to whether it is zero, whether ERANGE was set and how much was
           used, so no tiny value has to be formatted. */
        sprintf(buf, "%d %d %d", d == 0, errno == ERANGE, (int)(end - sub));
        expect("strtod 4e-320", buf, OWN("1 1 6", "0 1 6"));
    }
}

int main(void)
{
    own_results();
    printf_tables();
    scanf_table();
    number_tables();
    printf("%d cases\n", total);
    return 0;
}
