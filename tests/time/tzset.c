/* _tzset: "TZ" -> zone offset, names, rule fields and the exported
 * variables; malformed rules keep the rule in force. */
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include "harness.h"
#include "../locale/lcpeek.h"

static void *current_tod(void) {
    void **p = lp_symbol("CurrentTod");
    return p ? *p : 0;
}

static void set_tz(const char *tz) {
    static char entry[160];
    strcpy(entry, "TZ=");
    strcat(entry, tz);
    _putenv(entry);
    _tzset();
}

#define US96 4, 1, 0, 3600, 10, -1, 0, 7200, 3600
#define SOUTH 10, 1, 0, 7200, 4, 1, 0, 10800, 3600

struct tz_case {
    const char *tz;
    int minutes_west;
    long timezone;
    const char *std, *dst;
    int daylight;
    int rule[9];   /* start month, week, day, time, end month, week, day, time, shift */
};

/* Run in order: a rejected rule leaves the previous one in force. */
static const struct tz_case cases[] = {
    {"EST5EDT", 300, 18000, "EST", "EDT", 1, {US96}},
    {"ABC", 0, 0, "ABC", "", 0, {US96}},
    {"ABC-1:30", -30, -1800, "ABC", "", 0, {US96}},
    {"ABC+1:-30", 30, 1800, "ABC", "", 0, {US96}},
    {"ABC1:2:3", 62, 3723, "ABC", "", 0, {US96}},
    {"ABC1:2:30", 63, 3750, "ABC", "", 0, {US96}},
    {"AES-10AED,10,1,0,7200,4,1,0,10800,3600", -600, -36000, "AES", "AED", 1, {SOUTH}},
    {"EST5EDT", 300, 18000, "EST", "EDT", 1, {SOUTH}},   /* names only: the rule stays */
    {"XYZ-2XYD,3,5,0,7200,10,-1,0,10800,3600", -120, -7200, "XYZ", "XYD", 1, {SOUTH}}, /* week 5 */
    {"XYZ-2XYD,3,0,0,7200,10,-1,0,10800,3600", -120, -7200, "XYZ", "XYD", 1, {SOUTH}}, /* week 0 day 0 */
    {"XYZ-2XYD,13,1,0,7200,10,-1,0,10800,3600", -120, -7200, "XYZ", "XYD", 1, {SOUTH}},
    {"XYZ-2XYD,3,1,7,7200,10,-1,0,10800,3600", -120, -7200, "XYZ", "XYD", 1, {SOUTH}},
    {"XYZ-2XYD,3,0,32,7200,10,-1,0,10800,3600", -120, -7200, "XYZ", "XYD", 1, {SOUTH}},
    {"XYZ-2XYD,3,1,0,7200,10,-1,0,10800", -120, -7200, "XYZ", "XYD", 1, {SOUTH}},  /* eight numbers */
    {"XYZ-2XYD,3,1,0,7200,10,-1,0,10800,3600x", -120, -7200, "XYZ", "XYD", 1, {SOUTH}},
    {"XYZ-2XYD,3,1,0,7200,10,-1,0,,3600", -120, -7200, "XYZ", "XYD", 1, {SOUTH}},  /* no digit */
    {"XYZ-2XYD3,1,0,7200,10,-1,0,10800,3600", -120, -7200, "XYZ", "XYD", 1, {SOUTH}},
    {"QQQ5QQD, 3,-1, 0, +7200,10, -4,6,10800, 1800", 300, 18000, "QQQ", "QQD", 1,
     {3, -1, 0, 7200, 10, -4, 6, 10800, 1800}},
    {"QQQ5QQD,3,0,31,0,11,0,1,0,3600", 300, 18000, "QQQ", "QQD", 1, {3, 0, 31, 0, 11, 0, 1, 0, 3600}},
    {"AB", 300, 18000, "QQQ", "QQD", 1, {3, 0, 31, 0, 11, 0, 1, 0, 3600}},   /* too short: no change */
    {"ABC5AB", 300, 18000, "ABC", "AB", 1, {3, 0, 31, 0, 11, 0, 1, 0, 3600}},
    {"", 300, 18000, "EST", "EDT", 1, {3, 0, 31, 0, 11, 0, 1, 0, 3600}},
    {"ABCDEF", 0, 0, "ABC", "DEF", 1, {3, 0, 31, 0, 11, 0, 1, 0, 3600}},  /* no digits: offset 0 */
};

static void test_table(void) {
    void *c_tod = current_tod();
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct tz_case *c = &cases[i];
        set_tz(c->tz);
        void *tod = current_tod();
        CHECK(tod != 0);
        if (!tod) return;
        CHECK(tod != c_tod || i > 0);
        CHECK_EQ(LP(tod, 20, int), c->minutes_west);
        CHECK_EQ(_timezone, c->timezone);
        CHECK_EQ(_daylight, c->daylight);
        CHECK_STR(LP(tod, 24, char *), c->std);
        CHECK_STR(LP(tod, 28, char *), c->dst);
        CHECK_STR(_tzname[0], c->std);
        CHECK_STR(_tzname[1], c->dst);
        /* the object stores start and end fields in pairs */
        int got[9] = {LP(tod, 32, int), LP(tod, 40, int), LP(tod, 48, int), LP(tod, 56, int),
                      LP(tod, 36, int), LP(tod, 44, int), LP(tod, 52, int), LP(tod, 60, int),
                      LP(tod, 64, int)};
        for (int k = 0; k < 9; ++k) CHECK_EQ(got[k], c->rule[k]);
    }
}

static void test_hostile(void) {
    /* huge numbers saturate; an offset beyond a day falls back to 18000 */
    set_tz("QQQ99999999999999999999999");
    time_t t = 10 * 86400;
    struct tm *tm = localtime(&t);
    CHECK(tm && tm->tm_mday == 10 && tm->tm_hour == 19);
    set_tz("QQQ5QQD,1,1,0,99999999999999,12,-1,6,99999999999,-99999999999");
    int converted = 0;
    for (t = 0; t < 2000000000; t += 86400 * 7 + 3599) {
        tm = localtime(&t);
        struct tm copy;
        if (tm) { copy = *tm; mktime(&copy); ++converted; }
    }
    CHECK(converted > 3000);
    set_tz("ABC-1");
    CHECK_EQ(_timezone, -3600);
    CHECK_EQ(_daylight, 0);
}

static void test_offsets_apply(void) {
    /* the zone offset the conversions use comes from the minutes */
    set_tz("ABC-5:-30");
    time_t t = 0;
    struct tm *tm = localtime(&t);
    CHECK(tm && tm->tm_hour == 5 && tm->tm_min == 30 && tm->tm_isdst == -1);
    set_tz("ABC3:15");
    t = 86400;
    tm = localtime(&t);
    CHECK(tm && tm->tm_mday == 1 && tm->tm_hour == 20 && tm->tm_min == 45);
}

int main(void) {
    test_table();
    test_hostile();
    test_offsets_apply();
    return TEST_DONE();
}
