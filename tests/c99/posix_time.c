/* The POSIX clocks and re-entrant time functions: the calendar clock agrees
 * with time(), the monotonic clock never goes back and measures a sleep,
 * bad arguments give EINVAL, and the _r forms equal the library's own
 * results while leaving the thread's buffers alone. */
#include <errno.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#include "harness.h"

/* Holds the clocks, the sleeps and the calendar conversions against each other and against fixed
   dates. clocks() brackets the calendar clock between time() calls and samples the monotonic one
   2000 times, sleeps() times its pauses on the monotonic clock, and reentrant() sends known second
   counts through the conversions in both directions. ms_of drops what is below a millisecond, so 1
   s and 2999999 ns give 1002; its cast comes before the multiplication so that the seconds are
   scaled in 64 bits. */
static long long ms_of(const struct timespec *t) { return (long long)t->tv_sec * 1000 + t->tv_nsec / 1000000; }

static void clocks(void)
{
    struct timespec a, b, res;
    time_t before = time(NULL);
    CHECK_EQ(clock_gettime(CLOCK_REALTIME, &a), 0);
    time_t after = time(NULL);
    /* The time() calls on either side bound the reading, so a second that ticks over in between
       does not fail the check. */
    CHECK(a.tv_sec >= before && a.tv_sec <= after);
    CHECK(a.tv_nsec >= 0 && a.tv_nsec < 1000000000L);

    CHECK_EQ(clock_gettime(CLOCK_MONOTONIC, &a), 0);
    long long last = ms_of(&a);
    int backwards = 0;
    for (int i = 0; i < 2000; ++i) {
        CHECK_EQ(clock_gettime(CLOCK_MONOTONIC, &b), 0);
        if (ms_of(&b) < last) backwards++;
        last = ms_of(&b);
    }
    CHECK_EQ(backwards, 0);
    CHECK_EQ(clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b), 0);

    CHECK_EQ(clock_getres(CLOCK_MONOTONIC, &res), 0);
    CHECK(res.tv_sec == 0 && res.tv_nsec > 0 && res.tv_nsec <= 1000000);
    /* Cleared first, so an EINVAL left by an earlier call cannot satisfy the check on errno. */
    errno = 0;
    CHECK_EQ(clock_gettime(77, &a), -1);
    CHECK_EQ(errno, EINVAL);
    errno = 0;
    CHECK_EQ(clock_getres(-1, &res), -1);
    CHECK_EQ(errno, EINVAL);

    struct timeval tv;
    struct timezone tz;
    before = time(NULL);
    CHECK_EQ(gettimeofday(&tv, &tz), 0);
    CHECK(tv.tv_sec >= before && tv.tv_sec <= time(NULL));
    CHECK(tv.tv_usec >= 0 && tv.tv_usec < 1000000);
    /* _timezone counts seconds west of UTC and the field counts minutes: 28800 must come back as
       480. */
    CHECK_EQ(tz.tz_minuteswest, (int)(_timezone / 60));
    CHECK_EQ(gettimeofday(&tv, NULL), 0);
}

static void sleeps(void)
{
    /* rem starts non-zero so that the check after the full sleep proves nanosleep wrote zeros into
       it. */
    struct timespec start, end, req = {0, 30000000L}, rem = {5, 5};
    clock_gettime(CLOCK_MONOTONIC, &start);
    CHECK_EQ(nanosleep(&req, &rem), 0);
    clock_gettime(CLOCK_MONOTONIC, &end);
    /* One millisecond of slack: a sleep measured from 10.02 to 39.97 ms truncates to 39 - 10 = 29
       and still passes. */
    CHECK(ms_of(&end) - ms_of(&start) >= 29);
    CHECK(rem.tv_sec == 0 && rem.tv_nsec == 0);

    static const struct timespec bad[] = {{0, -1}, {0, 1000000000L}, {-1, 0}};
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
        errno = 0;
        CHECK_EQ(nanosleep(&bad[i], NULL), -1);
        CHECK_EQ(errno, EINVAL);
    }
    clock_gettime(CLOCK_MONOTONIC, &start);
    CHECK_EQ(usleep(20000), 0);
    clock_gettime(CLOCK_MONOTONIC, &end);
    CHECK(ms_of(&end) - ms_of(&start) >= 19);
    CHECK_EQ(sleep(0), 0u);
}

static void reentrant(void)
{
    /* Fields count as in struct tm: years from 1900, months and days of the year from 0, Sunday as
       0. For 2000-02-29 that gives year 100, month 1 and yday 31 + 28 = 59. */
    static const struct { time_t t; int year, mon, mday, hour, min, sec, wday, yday; } cases[] = {
        {0, 70, 0, 1, 0, 0, 0, 4, 0},
        {951782400, 100, 1, 29, 0, 0, 0, 2, 59},        /* 2000-02-29 */
        {2147483647, 138, 0, 19, 3, 14, 7, 2, 18},      /* the last second */
        {1234567890, 109, 1, 13, 23, 31, 30, 5, 43},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        struct tm mine;
        /* The fill makes a field that gmtime_r leaves unwritten show up as a wrong value. */
        memset(&mine, 0x55, sizeof mine);
        CHECK(gmtime_r(&cases[i].t, &mine) == &mine);
        CHECK_EQ(mine.tm_year, cases[i].year);
        CHECK_EQ(mine.tm_mon, cases[i].mon);
        CHECK_EQ(mine.tm_mday, cases[i].mday);
        CHECK_EQ(mine.tm_hour, cases[i].hour);
        CHECK_EQ(mine.tm_min, cases[i].min);
        CHECK_EQ(mine.tm_sec, cases[i].sec);
        CHECK_EQ(mine.tm_wday, cases[i].wday);
        CHECK_EQ(mine.tm_yday, cases[i].yday);

        /* local time of the first moments is before 1970 west of UTC: both fail */
        struct tm local;
        struct tm *got = localtime_r(&cases[i].t, &local);
        struct tm *own = localtime(&cases[i].t);
        CHECK((got == NULL) == (own == NULL));
        CHECK(!got || (got == &local && memcmp(own, &local, sizeof local) == 0));

        /* 24 characters of date, the newline and the terminator make exactly 26. */
        char text[26], expect[26];
        CHECK(asctime_r(&mine, text) == text);
        strcpy(expect, asctime(&mine));
        CHECK_STR(text, expect);
        const char *shared_text = ctime(&cases[i].t);
        CHECK((ctime_r(&cases[i].t, text) == text) == (shared_text != NULL));
        if (shared_text) CHECK_STR(text, shared_text);
    }
    /* the _r forms write only the caller's record */
    time_t t0 = 0, t1 = 86400 * 365;
    struct tm *shared = gmtime(&t1);
    struct tm mine;
    gmtime_r(&t0, &mine);
    /* Would read 70 if gmtime_r had written 1970 into the record that gmtime handed out. */
    CHECK_EQ(shared->tm_year, 71);
    char text[26];
    asctime_r(&mine, text);
    CHECK_STR(text, "Thu Jan  1 00:00:00 1970\n");
    char *shared_date = asctime(shared);
    asctime_r(&mine, text);
    CHECK_STR(shared_date, "Fri Jan  1 00:00:00 1971\n");
    CHECK_EQ(asctime_r(NULL, text) == NULL, 1);
    tzset();

    /* timegm is the inverse of gmtime_r and normalises like mktime */
    static const time_t back[] = {0, 59, 86399, 951782400, 1234567890, 2147483647};
    for (size_t i = 0; i < sizeof back / sizeof back[0]; ++i) {
        struct tm b;
        gmtime_r(&back[i], &b);
        CHECK_EQ(timegm(&b), back[i]);
    }
    struct tm odd = {0};
    odd.tm_year = 99;
    odd.tm_mon = 13;             /* February 2000 */
    odd.tm_mday = 29;
    odd.tm_hour = 25;            /* the next day, 01:00 */
    odd.tm_min = -1;
    /* 951786000 is 2000-02-29 01:00; hour 25 adds a day and minute -1 takes 60 seconds off, which
       lands on 1 March at 00:59. The call must also write those normalised fields back into odd. */
    CHECK_EQ(timegm(&odd), 951786000 - 60 + 86400);
    CHECK(odd.tm_mon == 2 && odd.tm_mday == 1 && odd.tm_hour == 0 && odd.tm_min == 59 && odd.tm_year == 100);
    CHECK_EQ(odd.tm_wday, 3);
    struct tm past = {0};
    past.tm_year = 60;
    past.tm_mday = 1;
    errno = 0;
    /* -1 could also mean the second before 1970, so errno is what marks this as a failure. */
    CHECK_EQ(timegm(&past), -1);
    CHECK_EQ(errno, EOVERFLOW);
    past.tm_year = 69;
    past.tm_mon = -1;            /* December 1968 */
    CHECK_EQ(timegm(&past), -1);
}

int main(void)
{
    clocks();
    sleeps();
    reentrant();
    return TEST_DONE();
}
