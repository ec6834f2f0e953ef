/* Calendar conversions and time formatting, with the same zone for both
 * libraries given through "TZ" in each one's own syntax: localtime, mktime
 * and gmtime of 10,000,000 times over 1970-2037, strftime of 10,000,000
 * times in two formats, strptime of 1,000,000 strings. */
/* bench-cases: localtime mktime gmtime strftime_iso strftime_c strptime */
#define _GNU_SOURCE 1
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Sets the zone first, then runs the one conversion named by the first argument in a loop over
   pseudo-random times. The generators start from a fixed seed, so each run converts the same
   sequence. Results are added up and stored in a volatile, which keeps them in use; a missing or
   unknown name exits with 1. */
static volatile unsigned long checksum;

static void use_zone(void) {
#ifdef __GLIBC__
    setenv("TZ", "EST5EDT,M4.1.0/1,M10.5.0/2", 1);
    tzset();
#else
    /* The same rule as the POSIX string: from the first Sunday of April at 3600 s (1:00) to the
       last Sunday of October (-1 here, week 5 there) at 7200 s. */
    _putenv("TZ=EST5EDT,4,1,0,3600,10,-1,0,7200,3600");
    _tzset();
#endif
}

/* Times spread over 1970-01-02 .. 2037-12-30. */
static time_t spread(unsigned *rng) {
    *rng = *rng * 1103515245u + 12345u;
    /* The largest result, 86400 + 2145599999 = 2145686399, still fits a signed 32-bit time_t. */
    return (time_t)(86400u + (*rng ^ (*rng >> 13)) % 2145600000u);
}

int main(int argc, char **argv) {
    if (argc < 2) return 1;
    use_zone();
    const char *c = argv[1];
    unsigned rng = 1996;
    unsigned long sum = 0;
    char buf[64];
    if (strcmp(c, "localtime") == 0 || strcmp(c, "gmtime") == 0) {
        int local = c[0] == 'l';
        for (int i = 0; i < 10000000; ++i) {
            time_t t = spread(&rng);
            struct tm *tm = local ? localtime(&t) : gmtime(&t);
            /* The struct is the library's own and the next call may overwrite it, so it is summed
               at once. */
            sum += (unsigned long)(tm->tm_hour + tm->tm_mday + tm->tm_yday + tm->tm_isdst);
        }
    } else if (strcmp(c, "mktime") == 0) {
        for (int i = 0; i < 10000000; ++i) {
            rng = rng * 1103515245u + 12345u;
            unsigned r = rng ^ (rng >> 11);
            struct tm tm;
            memset(&tm, 0, sizeof tm);
            tm.tm_year = 70 + (int)(r % 67);
            tm.tm_mon = (int)(r >> 8) % 12;
            /* Days stop at 28, so the date exists in every month. */
            tm.tm_mday = 1 + (int)(r >> 12) % 28;
            tm.tm_hour = (int)(r >> 17) % 24;
            tm.tm_min = (int)(r >> 3) % 60;
            tm.tm_sec = (int)(r >> 22) % 60;
            tm.tm_isdst = 0;
            sum += (unsigned long)mktime(&tm);
        }
    } else if (strcmp(c, "strftime_iso") == 0 || strcmp(c, "strftime_c") == 0) {
        const char *fmt = c[9] == 'i' ? "%Y-%m-%d %H:%M:%S" : "%c";
        for (int i = 0; i < 10000000; ++i) {
            time_t t = spread(&rng);
            struct tm tm = *gmtime(&t);
            sum += strftime(buf, sizeof buf, fmt, &tm) + (unsigned char)buf[9];
        }
    } else if (strcmp(c, "strptime") == 0) {
        static char texts[1000][24];
        for (int i = 0; i < 1000; ++i) {
            time_t t = spread(&rng);
            strftime(texts[i], sizeof texts[i], "%Y-%m-%d %H:%M:%S", gmtime(&t));
        }
        for (int i = 0; i < 1000000; ++i) {
            struct tm tm;
            /* strptime need not set every field, so the struct is cleared before its fields are
               summed. */
            memset(&tm, 0, sizeof tm);
            char *end = strptime(texts[i % 1000], "%Y-%m-%d %H:%M:%S", &tm);
            sum += (unsigned long)(end != 0) + (unsigned long)(tm.tm_min + tm.tm_yday);
        }
    } else {
        return 1;
    }
    checksum = sum;
    return 0;
}
