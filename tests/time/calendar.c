/* Calendar time: gmtime, localtime, mktime around daylight transitions in a
 * northern and a southern zone, normalisation, range failures, asctime. */
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include "harness.h"

/* Checks the calendar functions against tables of fixed times, a day-by-day count and round trips
   between localtime and mktime. Tests that depend on a zone select it through set_tz, which
   changes the environment of the whole process, so a zone stays in force until the next call. The
   conversions return pointers to buffers that belong to the calling thread, so a result must be
   used or copied before the next conversion overwrites it. */
#define US96 "EST5EDT,4,1,0,3600,10,-1,0,7200,3600"

/* Puts the zone into the environment and then has _tzset read it; without the second step the new
   text might not take effect. The static entry outlives the call. With the prefix and terminator,
   tz may have at most 124 characters. */
static void set_tz(const char *tz) {
    static char entry[128];
    strcpy(entry, "TZ=");
    strcat(entry, tz);
    _putenv(entry);
    _tzset();
}

/* One UTC time and the fields localtime must give for it. Years count from 1900, months and yday
   from 0. The isdst values go beyond the usual yes or no: 0 is standard time, 1 the first hour
   after the clock goes forward, 2 the rest of daylight time. So 828855000 shows 00:30 with 0, and
   3600 seconds later shows 02:30 with 1. */
struct local_case {
    const char *tz;
    time_t utc;
    int year, mon, mday, hour, min, isdst, yday, wday;
};

/* UTC time -> local tm and flag, both sides of each transition. */
static const struct local_case local_cases[] = {
    /* north: first Sunday of April at 3600, last Sunday of October at 7200 */
    {"EST5EDT", 828855000, 96, 3, 7, 0, 30, 0, 97, 0},   /* 00:30 standard */
    {"EST5EDT", 828858600, 96, 3, 7, 2, 30, 1, 97, 0},   /* first hour of daylight */
    {"EST5EDT", 828862200, 96, 3, 7, 3, 30, 2, 97, 0},
    {"EST5EDT", 836222400, 96, 6, 1, 8, 0, 2, 182, 1},
    {"EST5EDT", 846394200, 96, 9, 27, 1, 30, 2, 300, 0},  /* repeated hour, first pass */
    {"EST5EDT", 846397800, 96, 9, 27, 1, 30, 0, 300, 0},  /* second pass */
    {"EST5EDT", 820454400, 95, 11, 31, 19, 0, 0, 364, 0},  /* 1996-01-01 00:00 UTC */
    /* south: first Sunday of October at 7200, first Sunday of April at 10800 */
    {"AES-10AED,10,1,0,7200,4,1,0,10800,3600", 970327800, 100, 9, 1, 1, 30, 0, 274, 0},
    {"AES-10AED,10,1,0,7200,4,1,0,10800,3600", 970331400, 100, 9, 1, 3, 30, 1, 274, 0},
    {"AES-10AED,10,1,0,7200,4,1,0,10800,3600", 970335000, 100, 9, 1, 4, 30, 2, 274, 0},
    {"AES-10AED,10,1,0,7200,4,1,0,10800,3600", 954603000, 100, 3, 2, 2, 30, 2, 92, 0},
    {"AES-10AED,10,1,0,7200,4,1,0,10800,3600", 954606600, 100, 3, 2, 2, 30, 0, 92, 0},
    {"AES-10AED,10,1,0,7200,4,1,0,10800,3600", 947901600, 100, 0, 15, 13, 0, 2, 14, 6},
    {"AES-10AED,10,1,0,7200,4,1,0,10800,3600", 962416800, 100, 6, 1, 12, 0, 0, 182, 6},
    /* no daylight name: flag -1 */
    {"JST-9", 0, 70, 0, 1, 9, 0, -1, 0, 4},
};

static void test_localtime(void) {
    for (unsigned i = 0; i < sizeof local_cases / sizeof local_cases[0]; ++i) {
        const struct local_case *c = &local_cases[i];
        set_tz(c->tz);
        time_t t = c->utc;
        struct tm *tm = localtime(&t);
        CHECK(tm != NULL);
        /* A failed conversion is already reported by the check above; skipping the row avoids
           reading through a null pointer. */
        if (!tm) continue;
        int got[8] = {tm->tm_year, tm->tm_mon, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_isdst,
                      tm->tm_yday, tm->tm_wday};
        int want[8] = {c->year, c->mon, c->mday, c->hour, c->min, c->isdst, c->yday, c->wday};
        for (int k = 0; k < 8; ++k) CHECK_EQ(got[k], want[k]);
    }
}

/* The first seven fields go into mktime, want is its result, and the n_ fields are what it must
   leave in the structure. The isdst input decides the repeated hour: 01:30 on 27 October 1996
   gives 846397800 with 0, but 846394200, one hour earlier, with 1, 4 or -1. */
struct mk_case {
    int year, mon, mday, hour, min, sec, isdst;
    time_t want;
    int n_year, n_mon, n_mday, n_hour, n_min, n_isdst;
};

/* Broken-down time (EST5EDT) -> calendar time and normalised fields. */
static const struct mk_case mk_cases[] = {
    {96, 3, 7, 1, 30, 0, 0, 828858600, 96, 3, 7, 2, 30, 1},   /* missing hour moves forward */
    {96, 3, 7, 2, 30, 0, 0, 828858600, 96, 3, 7, 2, 30, 2},
    {96, 9, 27, 1, 30, 0, 0, 846397800, 96, 9, 27, 1, 30, 0}, /* repeated hour */
    {96, 9, 27, 1, 30, 0, 1, 846394200, 96, 9, 27, 1, 30, 3},
    {96, 9, 27, 1, 30, 0, 4, 846394200, 96, 9, 27, 1, 30, 2},
    {96, 9, 27, 1, 30, 0, -1, 846394200, 96, 9, 27, 1, 30, 3},
    {96, -1, 15, 12, 0, 0, 0, 819046800, 95, 11, 15, 12, 0, 0},
    {96, 12, 15, 12, 0, 0, 0, 853347600, 97, 0, 15, 12, 0, 0},
    {96, -12, 15, 12, 0, 0, 0, 790189200, 95, 0, 15, 12, 0, 0},
    {96, -13, 15, 12, 0, 0, 0, 787510800, 94, 11, 15, 12, 0, 0},
    {96, 1, 30, 12, 0, 0, 0, 825699600, 96, 2, 1, 12, 0, 0},  /* 1996-02-30 */
    {96, 0, 0, 0, 0, 0, 0, 820386000, 95, 11, 31, 0, 0, 0},
    {96, 0, 1, -1, 0, 0, 0, 820468800, 95, 11, 31, 23, 0, 0},
    {96, 0, 1, 0, -1440, 0, 0, 820386000, 95, 11, 31, 0, 0, 0},
    {96, 0, 1, 0, 0, 86400 * 31, 0, 823150800, 96, 1, 1, 0, 0, 0},
    {70, 0, 1, 0, 0, 0, 0, 18000, 70, 0, 1, 0, 0, 0},
    {137, 11, 31, 23, 59, 59, 0, 2145934799, 137, 11, 31, 23, 59, 0},
};

static void test_mktime(void) {
    set_tz(US96);
    for (unsigned i = 0; i < sizeof mk_cases / sizeof mk_cases[0]; ++i) {
        const struct mk_case *c = &mk_cases[i];
        /* The values are positional, so they follow the member order of struct tm. Weekday and day
           of the year are passed as 0, since mktime does not use them as input. */
        struct tm tm = {c->sec, c->min, c->hour, c->mday, c->mon, c->year, 0, 0, c->isdst};
        CHECK_EQ(mktime(&tm), c->want);
        int got[6] = {tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_isdst};
        int want[6] = {c->n_year, c->n_mon, c->n_mday, c->n_hour, c->n_min, c->n_isdst};
        for (int k = 0; k < 6; ++k) CHECK_EQ(got[k], want[k]);
    }
    /* mktime and localtime agree on every hour of two years */
    int mismatches = 0;
    /* The extra 17 seconds shift each sample within the hour, so the steps do not always hit the
       same minute and second. */
    for (time_t t = 820454400; t < 820454400 + 2 * 366 * 86400; t += 3600 + 17) {
        /* A copy is taken because mktime rewrites its argument. The isdst value from localtime
           goes along and tells the two passes of the repeated hour apart. */
        struct tm tm = *localtime(&t);
        if (tm.tm_isdst == 1) continue; /* shown shifted: not a wall time mktime gives back */
        if (mktime(&tm) != t) ++mismatches;
    }
    CHECK_EQ(mismatches, 0);
}

static void test_failures(void) {
    set_tz(US96);
    struct tm bad[] = {
        {0, 0, 0, 1, 0, 69, 0, 0, 0},          /* 1969 */
        {0, 0, 0, 1, 0, 138, 0, 0, 0},         /* 2038 */
        {0, 0, 0, 1, 0, 70, 0, 0, 0},          /* the first local second: 18000 */
        {0, 0, -6, 1, 0, 70, 0, 0, 0},         /* negative result */
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 100, 0, 0, 0},
        {0, 0, 0, 1, INT_MIN, 100, 0, 0, 0},
        {0, 0, 0, 1, INT_MAX, 100, 0, 0, 0},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN, 0, 100, 0, 0, 0},
    };
    /* Matches bad row by row, so both need the same length. The third row is valid: local midnight
       five hours behind UTC is 5 * 3600 = 18000. The fourth is six hours earlier, 18000 - 21600 =
       -3600, which is out of range. */
    time_t want[] = {-1, -1, 18000, -1, -1, -1, -1, -1};
    for (unsigned i = 0; i < sizeof bad / sizeof bad[0]; ++i) CHECK_EQ(mktime(&bad[i]), want[i]);
    CHECK_EQ(mktime(NULL), -1);

    time_t t = 0, minus = -1, max = INT_MAX;
    struct tm *g = gmtime(&t);
    CHECK(g && g->tm_year == 70 && g->tm_mon == 0 && g->tm_mday == 1 && g->tm_hour == 0 &&
          g->tm_wday == 4 && g->tm_yday == 0 && g->tm_isdst == 0);
    CHECK(localtime(&t) == NULL);           /* before the epoch in local time */
    CHECK(gmtime(&minus) == NULL);
    CHECK(gmtime(NULL) == NULL);
    CHECK(localtime(NULL) == NULL);
    g = gmtime(&max);
    CHECK(g && g->tm_year == 138 && g->tm_mon == 0 && g->tm_mday == 19 && g->tm_hour == 3 &&
          g->tm_min == 14 && g->tm_sec == 7 && g->tm_wday == 2);
    /* Being ahead of UTC, this zone also lets localtime accept time 0, which the previous zone
       refused. The buffer comparison below therefore compares two real pointers. */
    set_tz("EAS-3");
    CHECK(localtime(&max) == NULL);         /* past the 32-bit range once shifted */
    /* gmtime and localtime share the thread's buffer */
    CHECK(gmtime(&t) == localtime(&t));
}

static void test_gmtime_calendar(void) {
    /* every day from 1970 to 2037: fields against a day-by-day count */
    int y = 70, m = 0, d = 1, wday = 4, yday = 0, bad = 0;
    static const int mdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    /* 43210 is 12:00:10 on the first day, and steps of 86400 keep that time of day. The limit is
       the start of 2038 in UTC, so the last day checked is 31 December 2037. */
    for (time_t t = 43210; t < 2145916800; t += 86400) {
        struct tm *g = gmtime(&t);
        if (!g || g->tm_year != y || g->tm_mon != m || g->tm_mday != d || g->tm_wday != wday ||
            g->tm_yday != yday || g->tm_hour != 12 || g->tm_min != 0 || g->tm_sec != 10)
            ++bad;
        /* Division by 4 is enough for a leap year here, because 2000 is one and the range holds no
           other century year. */
        int len = mdays[m] + (m == 1 && y % 4 == 0);
        wday = (wday + 1) % 7;
        /* Counted up before the month roll-over, so that the reset to 0 at the new year is what
           remains. */
        ++yday;
        if (++d > len) {
            d = 1;
            if (++m == 12) { m = 0; ++y; yday = 0; }
        }
    }
    CHECK_EQ(bad, 0);
}

static void test_asctime(void) {
    struct tm tm = {3, 5, 9, 1, 6, 96, 1, 182, 0};
    CHECK_STR(asctime(&tm), "Mon Jul  1 09:05:03 1996\n");
    /* Only the day changes, yet "Mon" is still expected although 21 July 1996 was a Sunday:
       asctime prints the fields as given and does not work out the weekday. */
    tm.tm_mday = 21;
    CHECK_STR(asctime(&tm), "Mon Jul 21 09:05:03 1996\n");
    CHECK(asctime(NULL) == NULL);
    /* out-of-range fields never outgrow the 26 bytes */
    struct tm wild = {12345, -7, 999, 100, 11, 200000, 6, 0, 0};
    char *s = asctime(&wild);
    CHECK(s && strlen(s) == 25);
    struct tm badday = tm;
    badday.tm_wday = 7;
    CHECK(asctime(&badday) == NULL);
    /* The weekday is made valid again so that the month alone causes the next failure. */
    badday.tm_wday = 1;
    badday.tm_mon = -1;
    CHECK(asctime(&badday) == NULL);
    set_tz(US96);
    /* This is 12:00 UTC, shown as 08:00 because daylight time in this zone is four hours behind. */
    time_t t = 836222400;
    CHECK_STR(ctime(&t), "Mon Jul  1 08:00:00 1996\n");
    CHECK(ctime(NULL) == NULL);
    CHECK_EQ((long)difftime(100, 40), 60);
    CHECK_EQ((long)difftime(40, 100), -60);
}

/* The thread's buffers are freed when it ends: it copies what it saw. */
static struct tm *volatile thread_tm;
/* Compared as an address only, never read through after the thread has ended; the text itself is
   checked in thread_copy. */
static char *volatile thread_text;
static char thread_copy[32];
static volatile int thread_done;

static void other_thread(void *arg) {
    time_t t = 836222400;
    thread_tm = gmtime(&t);
    thread_text = asctime(thread_tm);
    if (thread_text) strcpy(thread_copy, thread_text);
    /* Set last, so the main thread looks at the other variables only after they have been filled. */
    thread_done = 1;
}

/* Each thread has its own result buffers. */
static void test_thread_buffers(void) {
    time_t t = 0;
    /* The main thread's results are made first and read again after the other thread has converted
       a different time. With shared buffers, tm_year would then read 96 instead of 70. */
    struct tm *mine = gmtime(&t);
    char *text = asctime(mine);
    CHECK(_beginthread(other_thread, NULL, 65536, NULL) > 0);
    /* Polls for at most 500 sleeps of 10 ms, about five seconds, so a thread that never finishes
       gives a failed check rather than a hang. */
    for (int i = 0; i < 500 && !thread_done; ++i) DosSleep(10);
    CHECK(thread_done);
    CHECK(thread_tm != NULL && thread_tm != mine);
    CHECK(thread_text != NULL && thread_text != text);
    CHECK_EQ(mine->tm_year, 70);
    CHECK_STR(text, "Thu Jan  1 00:00:00 1970\n");
    CHECK_STR(thread_copy, "Mon Jul  1 12:00:00 1996\n");
}

int main(void) {
    test_thread_buffers();
    test_localtime();
    test_mktime();
    test_failures();
    test_gmtime_calendar();
    test_asctime();
    return TEST_DONE();
}
