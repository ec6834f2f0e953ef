/* printf_stream.c - the stream targets and sources: fprintf and fscanf
 * round trips through a file, the staging buffer across its size, the
 * error marker's result, failures of the stream, printf to stdout and scanf
 * from an empty stdin. */
// zeptest: name=stdout exit=0 stdout=^hello,.42,.3\.50.?$
#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include "harness.h"

static const char *path = "printf_stream.tmp";

static int call_vf(FILE *f, int ieee, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = ieee ? _vfprintfieee(f, fmt, ap) : vfprintf(f, fmt, ap);
    va_end(ap);
    return r;
}

static int file_text(char *buf, int size) {
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    int n = (int)fread(buf, 1, (size_t)size - 1, f);
    buf[n < 0 ? 0 : n] = 0;
    fclose(f);
    return n;
}

int main(void) {
    /* what the annotation checks: stdout through the staging buffer */
    printf("hello, %d, %.2f\n", 42, 3.5);
    fflush(stdout);

    FILE *f = fopen(path, "w");
    CHECK(f != 0);
    CHECK_EQ(fprintf(f, "%d %s %.3e\n", -12, "word", 1234.5), 19);
    CHECK_EQ(_fprintf_ansi(f, "%5.1f|\n", 2.25), 7);
    CHECK_EQ(_fprintfieee(f, "%F %e\n", 1.0, -_infinity), 19);
    CHECK_EQ(call_vf(f, 0, "%x\n", 255), 3);
    CHECK_EQ(call_vf(f, 1, "%G\n", _dposqnan), 4);
    /* the error marker: a null string makes a stream call return
     * -(characters before it) - 2, and the text still goes out */
    CHECK_EQ(fprintf(f, "ab%scd\n", (char *)0), -4);
    /* more than the 496-byte staging buffer in one call */
    static char big[2000];
    memset(big, 'x', sizeof big - 1);
    CHECK_EQ(fprintf(f, "%s%1500d\n", big, 7), 1999 + 1500 + 1);
    CHECK_EQ(fclose(f), 0);

    static char text[8000];
    int n = file_text(text, sizeof text);
    CHECK_EQ(n, 19 + 7 + 19 + 3 + 4 + 11 + 3500);
    static const char head[] = "-12 word 1.235e+03\n  2.3|\n1.000000 -infinity\nff\nNAN\nab(null)cd\nxxx";
    CHECK(strncmp(text, head, strlen(head)) == 0);
    CHECK_EQ(text[n - 2], '7');

    /* fscanf reads it back */
    f = fopen(path, "r");
    int i = 0;
    char word[16];
    double d = 0;
    CHECK_EQ(fscanf(f, "%d %15s %lf", &i, word, &d), 3);
    CHECK_EQ(i, -12);
    CHECK_STR(word, "word");
    CHECK(d == 1235.0); /* 1234.5 to three places rounds half up */
    float x = 0;
    CHECK_EQ(_fscanf_ansi(f, "%f|", &x), 1);
    CHECK(x == 2.3f);
    CHECK_EQ(_fscanfieee(f, "%lF %lf", &d, &d), 2);
    CHECK(d < 0 && d * 0.5 == d);
    unsigned u = 0;
    CHECK_EQ(fscanf(f, "%x", &u), 1);
    CHECK_EQ(u, 255);
    CHECK_EQ(fscanf(f, "%d", &i), 0); /* "NAN" is no number: a matching failure */
    CHECK_EQ(fgetc(f), 'N');           /* the offending character was given back */
    char rest[8];
    CHECK_EQ(fscanf(f, "%2s%n", rest, &i), 1);
    CHECK_STR(rest, "AN");
    fclose(f);
    f = fopen(path, "r");
    fseek(f, 0, SEEK_END);
    CHECK_EQ(fscanf(f, "%d", &i), -1); /* end of file before any assignment */
    fclose(f);

    /* stream failures */
    errno = 0;
    CHECK_EQ(fprintf((FILE *)0, "x"), -1);
    CHECK_EQ(errno, 12);
    CHECK_EQ(fscanf((FILE *)0, "%d", &i), -1);
    f = fopen(path, "r");
    CHECK_EQ(fprintf(f, "%d", 5), -1); /* not open for writing */
    CHECK_EQ(fprintf(f, (const char *)0), -1);
    CHECK_EQ(fscanf(f, (const char *)0), 0);
    fclose(f);
    CHECK_EQ(__dofmto(1, (void *)0, "x", 0, 0), -1);

    /* scanf: standard input is empty in the test run */
    CHECK_EQ(scanf("%d", &i), -1);
    CHECK_EQ(_scanf_ansi("%d", &i), -1);
    CHECK_EQ(_scanfieee("%lf", &d), -1);
    remove(path);
    return TEST_DONE();
}
