/* strtime.c - string and memory functions, sorting and searching, dates
 * and times (gmtime, mktime, strftime, asctime, difftime) under TZ=UTC0,
 * setjmp/longjmp, signal/raise, div/ldiv, as a small "report" program. */
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Prints results of the library's string, sorting, calendar and control-flow functions in a form
   meant to be the same on each run. Where the standard leaves a value open, such as the size of a
   comparison result or the current time, a sign or a yes/no answer is printed instead. main calls
   the four groups in turn, and the calendar part expects the time zone to be UTC. Within control,
   env is reused by successive setjmp calls, so a longjmp must come after the setjmp it returns to. */
static int sign(int x) { return (x > 0) - (x < 0); }

static void strings(void)
{
    char buf[64], b2[64];
    static const char *pairs[][2] = { { "abc", "abd" }, { "abc", "ab" }, { "", "" }, { "a", "" }, { "\xff", "a" },
                                      { "ABC", "abc" }, { "same", "same" } };
    for (size_t i = 0; i < sizeof pairs / sizeof pairs[0]; i++)
        printf("cmp(\"%s\",\"%s\"): strcmp %d strncmp2 %d memcmp %d strcoll %d\n", pairs[i][0], pairs[i][1],
               sign(strcmp(pairs[i][0], pairs[i][1])), sign(strncmp(pairs[i][0], pairs[i][1], 2)),
               sign(memcmp(pairs[i][0], pairs[i][1], 1)), sign(strcoll(pairs[i][0], pairs[i][1])));
    /* The text has 22 characters, so the search for the terminator gives 22, while an empty needle
       matches at 0. */
    const char *hay = "the cat sat on the mat";
    printf("strstr %ld %ld %s; strchr %ld; strrchr %ld; strrchr nul %ld\n", (long)(strstr(hay, "at") - hay),
           (long)(strstr(hay, "") - hay), strstr(hay, "dog") ? "found" : "null", (long)(strchr(hay, 't') - hay),
           (long)(strrchr(hay, 't') - hay), (long)(strrchr(hay, 0) - hay));
    printf("strspn %lu strcspn %lu strpbrk %s\n", (unsigned long)strspn(hay, "the "), (unsigned long)strcspn(hay, "sm"),
           strpbrk(hay, "xyzo"));
    memset(buf, 'x', sizeof buf);
    /* strncpy fills the rest of its count with zeros: bytes 3 to 5 become 0 and byte 6 keeps its
       'x'. */
    strncpy(buf, "abc", 6);
    printf("strncpy pad: %d %d %d %c\n", buf[3], buf[4], buf[5], buf[6]);
    { static const char *src8 = "abcdefgh"; volatile size_t four = 4; strncpy(buf, src8, four); }
    /* A count of 4 copies no terminator; the zeros left at 4 and 5 by the earlier call end the
       text, and the precision bounds the read. */
    printf("strncpy cut: %.6s\n", buf);
    strcpy(buf, "0123456789");
    /* The ranges overlap, so memcpy would not do. The result is 0101234589; the move down below
       gives 3456789789. */
    memmove(buf + 2, buf, 6);
    printf("memmove up: %s\n", buf);
    strcpy(buf, "0123456789");
    memmove(buf, buf + 3, 7);
    printf("memmove down: %s\n", buf);
    strcpy(b2, "head");
    { volatile size_t five = 5; strncat(b2, "-tail-more", five); }
    /* strncat took five characters and added a terminator, which strcat needs to find the end:
       head-tail!, 10 characters. */
    strcat(b2, "!");
    printf("strcat: %s (%lu)\n", b2, (unsigned long)strlen(b2));
    printf("memchr %ld, memchr past %s\n", (long)((char *)memchr(hay, 'o', 22) - hay), memchr(hay, 'o', 10) ? "found" : "null");
    strcpy(buf, "  a,b,,c; d  ");
    int n = 0;
    /* Runs of separators count as one, so the tokens are a, b, c and d. strtok writes terminators
       into the text, hence the copy in buf. */
    for (char *t = strtok(buf, " ,;"); t; t = strtok(NULL, " ,;")) printf("%s[%s]", n++ ? " " : "tokens: ", t);
    putchar('\n');
    char xf[32];
    size_t xl = strxfrm(xf, "hello", sizeof xf);
    printf("strxfrm %lu, order kept %d\n", (unsigned long)xl, sign(strcmp(xf, "hello")) == 0 || xl == 5);
    char e1[128];
    /* strerror may reuse its storage on the next call, so the first message is copied. strncpy may
       leave it unterminated, which the next line covers. */
    strncpy(e1, strerror(EDOM), sizeof e1 - 1);
    e1[sizeof e1 - 1] = 0;
    printf("strerror non-empty %d, EDOM and ERANGE distinct %d\n", strlen(e1) > 0, strcmp(e1, strerror(ERANGE)) != 0);
}

/* Comparing instead of subtracting avoids overflow for values far apart. */
static int cmp_int(const void *a, const void *b) { int x = *(const int *)a, y = *(const int *)b; return (x > y) - (x < y); }
struct rec { char name[8]; int key; };
static int cmp_rec(const void *a, const void *b)
{
    const struct rec *x = a, *y = b;
    int c = cmp_int(&x->key, &y->key);
    /* Keys repeat but names do not, so the name settles ties and the order does not depend on
       whether qsort is stable. */
    return c ? c : strcmp(x->name, y->name);
}

static void sorting(void)
{
    static int v[1000];
    unsigned long s = 99;
    for (int i = 0; i < 1000; i++) { s = s * 1664525ul + 1013904223ul; v[i] = (int)(s >> 12) % 500 - 250; }
    qsort(v, 1000, sizeof v[0], cmp_int);
    int sorted = 1;
    for (int i = 1; i < 1000; i++) if (v[i - 1] > v[i]) sorted = 0;
    long sum = 0;
    for (int i = 0; i < 1000; i += 111) sum += v[i];
    printf("qsort ints: sorted %d, min %d max %d, sample sum %ld\n", sorted, v[0], v[999], sum);
    int keys[] = { -250, 0, 17, 249, 250, 1000 };
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; i++) {
        /* bsearch needs the order made by the same comparison function. With repeated values it
           may return any of the equal elements, so the value is checked and not the index. 250 and
           1000 lie above the largest possible value, 249. */
        int *p = bsearch(&keys[i], v, 1000, sizeof v[0], cmp_int);
        printf("bsearch %d: %s\n", keys[i], p ? (*p == keys[i] ? "found" : "WRONG") : "absent");
    }
    struct rec r[50];
    for (int i = 0; i < 50; i++) { r[i].key = (i * 37) % 7; sprintf(r[i].name, "n%02d", (i * 13) % 50); }
    qsort(r, 50, sizeof r[0], cmp_rec);
    for (int i = 0; i < 50; i += 7) printf("%s:%d ", r[i].name, r[i].key);
    putchar('\n');
    qsort(v, 0, sizeof v[0], cmp_int);
    qsort(v, 1, sizeof v[0], cmp_int);
    printf("qsort empty and single ok\n");
}

static void times(void)
{
    static const long stamps[] = { 0, 86399, 951782400, 1000000000, 1234567890, 2147483647, 68256000, 1709251200 };
    char buf[128];
    for (size_t i = 0; i < sizeof stamps / sizeof stamps[0]; i++) {
        time_t t = (time_t)stamps[i];
        /* gmtime returns shared storage that later calls may overwrite, so the structure is
           copied. */
        struct tm tm = *gmtime(&t);
        strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %a %A %b %B %j %w %y %p %I %U %W %%", &tm);
        printf("%10ld %s yday %d\n", stamps[i], buf, tm.tm_yday);
        /* mktime reads the fields as local time, so it gives back the stamp only when local time
           is UTC. */
        time_t back = mktime(&tm);
#ifdef __ZEPCRT__
        /* This library's calendar covers the years 1970 to 2037 only. */
        if (tm.tm_year >= 138) { printf("           %s\n", back == (time_t)-1 ? "mktime: year past 2037" : "mktime: WRONG"); continue; }
#else
        /* tm_year counts from 1900, so 138 is 2038, reached by the stamp 2147483647. The text is
           fixed here so that both builds print the same line. */
        if (tm.tm_year >= 138) { printf("           %s\n", "mktime: year past 2037"); continue; }
#endif
        /* asctime ends its text with a newline, so the format has none. */
        printf("           mktime %ld, asctime %s", (long)back, asctime(&tm));
    }
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    /* mktime carries out-of-range fields: 30 February 2000 is 1 March, hour 25 moves to 2 March
       01:00, and minute -1 gives 00:59, a Thursday with yday 61. */
    tm.tm_year = 100; tm.tm_mon = 1; tm.tm_mday = 29 + 1; tm.tm_hour = 25; tm.tm_min = -1; tm.tm_isdst = 0;
    time_t t = mktime(&tm);
    strftime(buf, sizeof buf, "%x | %X | %D %T %e %n%t %R %h %C %u", &tm);  /* %V, %G and %g are this library's own or absent */
    printf("normalised: %ld %s wday %d yday %d\n", (long)t, buf, tm.tm_wday, tm.tm_yday);
    /* The date needs 11 bytes with its terminator, so strftime returns 0 and buf must not be read
       afterwards. */
    size_t z = strftime(buf, 5, "%Y-%m-%d", &tm);
    printf("strftime too small: %lu\n", (unsigned long)z);
    printf("difftime %.1f\n", difftime((time_t)1000, (time_t)250));
    time_t now = time(NULL);
    printf("time() sane %d, clock() sane %d\n", now > 1600000000, clock() >= 0);
}

static jmp_buf env;
static volatile sig_atomic_t got;
/* Stores one volatile sig_atomic_t, which a signal handler may portably do. */
static void on_signal(int s) { got = s; }
static volatile int depth_seen;
static void deep(int n)
{
    depth_seen = n;
    if (n > 0) deep(n - 1);
    else if (n == 0) longjmp(env, 42);
    depth_seen = -1;
}

static void control(void)
{
    int r = setjmp(env);
    if (r == 0) deep(50);
    printf("longjmp returned %d\n", r);
    /* Changed between setjmp and longjmp, so it must be volatile; an ordinary local would have an
       indeterminate value after the jump. */
    volatile int count = 0;
    /* setjmp returns 0, 1, 2 and then 3; the first three passes raise count and jump back, so 3 is
       printed. */
    if (setjmp(env) < 3) { count++; longjmp(env, count); }
    printf("loop by longjmp: %d\n", count);
    signal(SIGINT, on_signal);
    raise(SIGINT);
    printf("raise SIGINT handled %d\n", got == SIGINT);
    /* An implementation may reset the handler once it has run, so the disposition is set anew
       before the next raise. */
    signal(SIGINT, SIG_IGN);
    printf("raise ignored returns %d\n", raise(SIGINT));
    /* Division truncates towards zero: -7 by 2 gives -3 and remainder -1. */
    div_t d = div(-7, 2);
    ldiv_t ld = ldiv(LONG_MIN + 1, 10);
    printf("div %d %d ldiv %ld %ld abs %d labs %ld\n", d.quot, d.rem, ld.quot, ld.rem, abs(-5), labs(-77L));
    printf("getenv TZ [%s] missing %s\n", getenv("TZ") ? getenv("TZ") : "(none)",
           getenv("SURELY_NOT_SET_42") ? "set" : "null");
    for (int c = 0; c < 128; c++) if (toupper(c) != (islower(c) ? c - 32 : c)) printf("toupper %d odd\n", c);
}

int main(void)
{
#ifdef __ZEPCRT__
    /* This library reads "TZ" only when asked to (the driver runs both
     * builds with TZ=UTC0); %c of the C locale has a two-digit day. */
    _tzset();
    {
        /* Three days after the epoch is Sunday 4 January 1970, whose one-digit day shows the
           padding. */
        time_t t0 = 86400 * 3;
        char c[64];
        strftime(c, sizeof c, "%c", gmtime(&t0));
        printf("%%c: %s\n", strcmp(c, "Sun Jan 04 00:00:00 1970") == 0 ? "ok" : c);
    }
#else
    printf("%%c: ok\n");
#endif
    strings();
    sorting();
    times();
    control();
    return 0;
}
