/* The host clock and the zone it follows: the host's "TZ" converted from
 * the Linux zone, time() against the true UTC count, localtime against the
 * host's local clock, clock, _ftime, _strdate, _strtime.
 *
 * ZT_WANT names the host-syntax "TZ" the host layer must have put into the
 * environment (ZT_WANT_ALT another accepted value). */
// zeptest: name=machine
// zeptest: name=posix_europe env=TZ=CET-1CEST,M3.5.0,M10.5.0/3 env=ZT_WANT=CET-1CES,3,-1,0,7200,10,-1,0,10800,3600
// zeptest: name=posix_south env=TZ=NZST-12NZDT,M9.5.0,M4.1.0/3 env=ZT_WANT=NZS-12NZD,9,-1,0,7200,4,1,0,10800,3600
// zeptest: name=posix_halfhour env=TZ=<+0330>-3:30 env=ZT_WANT=+03-3:-30
// zeptest: name=posix_us_default env=TZ=EST5EDT4 env=ZT_WANT=EST5EDT,3,2,0,7200,11,1,0,7200,3600
// zeptest: name=posix_julian env=TZ=AAA3BBB,J60/0,J300 env=ZT_WANT=AAA3BBB,3,0,1,0,10,0,27,7200,3600
// zeptest: name=weekday_rule env=TZ=AAA3BBB,M3.2.5,M11.1.0 env=ZT_WANT=AAA3
// zeptest: name=zone_file env=TZ=:Europe/Berlin env=ZT_WANT=CET-1CES,3,-1,0,7200,10,-1,0,10800,3600 env=ZT_WANT_ALT=UTC0
// zeptest: name=no_such_file env=TZ=Nowhere/Atlantis env=ZT_WANT=UTC0
// zeptest: name=host_syntax env=TZ=AES-10AED,10,1,0,7200,4,1,0,10800,3600 env=ZT_WANT=AES-10AED,10,1,0,7200,4,1,0,10800,3600
// zeptest: name=empty env=TZ= env=ZT_WANT=UTC0
#include <stdlib.h>
#include <string.h>
#include <sys/timeb.h>
#include <time.h>
#include "harness.h"

static unsigned host_utc(void) {
    unsigned v = 0;
    DosQuerySysInfo(QSV_TIME_LOW, QSV_TIME_LOW, &v, sizeof v);
    return v;
}

static void test_environment(void) {
    const char *tz = getenv("TZ");
    CHECK(tz != NULL && *tz);
    const char *want = getenv("ZT_WANT"), *alt = getenv("ZT_WANT_ALT");
    if (want && tz) {
        int ok = strcmp(tz, want) == 0 || (alt && strcmp(tz, alt) == 0);
        if (!ok) {
            th_write("TZ is ");
            th_write(tz);
            th_write("\n");
        }
        CHECK(ok);
    }
}

static void test_time_is_utc(void) {
    _tzset();
    for (int attempt = 0; attempt < 3; ++attempt) {
        unsigned before = host_utc();
        time_t t = time(NULL);
        unsigned after = host_utc();
        if (before != after) continue;
        long d = (long)t - (long)before;
        /* the repeated hour at the end of daylight time reads as daylight time */
        CHECK(d == 0 || d == -3600);
        time_t stored = 0;
        time_t r = time(&stored);
        CHECK_EQ(r, stored);
        break;
    }
}

static void test_local_agrees(void) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        HostDateTime a, b;
        DosGetDateTime(&a);
        time_t t = time(NULL);
        DosGetDateTime(&b);
        if (a.seconds != b.seconds) continue;
        struct tm *tm = localtime(&t);
        CHECK(tm != NULL);
        if (!tm) return;
        CHECK_EQ(tm->tm_year + 1900, a.year);
        CHECK_EQ(tm->tm_mon + 1, a.month);
        CHECK_EQ(tm->tm_mday, a.day);
        CHECK_EQ(tm->tm_hour, a.hours);
        CHECK_EQ(tm->tm_min, a.minutes);
        CHECK_EQ(tm->tm_sec, a.seconds);
        CHECK_EQ(tm->tm_wday, a.weekday);
        CHECK_EQ(a.timezone * 60, _timezone - _timezone % 60);
        break;
    }
}

static void test_ftime_and_text(void) {
    struct _timeb tb;
    _ftime(&tb);
    unsigned now = host_utc();
    long d = (long)tb.time - (long)now;
    CHECK(d == 0 || d == -1 || d == -3600);
    CHECK(tb.millitm < 1000 && tb.millitm % 10 == 0);
    CHECK_EQ(tb.timezone, (short)(_timezone / 60));
    CHECK(tb.dstflag >= -1 && tb.dstflag <= 2);
    _ftime(NULL);

    char date[9], when[9];
    HostDateTime dt;
    for (int attempt = 0; attempt < 3; ++attempt) {
        DosGetDateTime(&dt);
        CHECK(_strdate(date) == date);
        CHECK(_strtime(when) == when);
        HostDateTime again;
        DosGetDateTime(&again);
        if (again.seconds == dt.seconds) break;
    }
    CHECK_EQ(strlen(date), 8);
    CHECK_EQ(strlen(when), 8);
    CHECK(date[2] == '/' && date[5] == '/' && when[2] == ':' && when[5] == ':');
    CHECK_EQ((date[0] - '0') * 10 + date[1] - '0', dt.month);
    CHECK_EQ((date[3] - '0') * 10 + date[4] - '0', dt.day);
    CHECK_EQ((date[6] - '0') * 10 + date[7] - '0', dt.year % 100);
    CHECK_EQ((when[0] - '0') * 10 + when[1] - '0', dt.hours);
    CHECK_EQ((when[3] - '0') * 10 + when[4] - '0', dt.minutes);
}

static void test_clock(void) {
    clock_t a = clock();
    CHECK(a >= 0);
    DosSleep(30);
    clock_t b = clock();
    CHECK(b - a >= 25 && b - a < 5000);
}

int main(void) {
    test_environment();
    test_time_is_utc();
    test_local_agrees();
    test_ftime_and_text();
    test_clock();
    return TEST_DONE();
}
