// The POSIX clocks and re-entrant time functions: clock_gettime,
// clock_getres, nanosleep, gettimeofday, gmtime_r, localtime_r, tzset,
// sleep, usleep, utimes, timegm.  The calendar clock is the host's, read
// once per call (_ftime) so seconds and milliseconds agree; the monotonic
// clock is the host's millisecond count.  The _r forms write only the
// caller's record (asctime_r and ctime_r live with asctime).
#include <errno.h>
#include <string.h>
#include <sys/time.h>
#include <sys/timeb.h>
#include <utime.h>
#include <time.h>
#include "runtime/crt.h"
#include "runtime/guard.h"
#include "time/timecore.h"

namespace {
// Maps the POSIX clock, sleep and conversion calls onto the runtime's own clock functions and the
// host's millisecond services. Clock readings arrive in milliseconds and are scaled up, so
// kNanoPerMilli is also the reported resolution. The sleeping functions share sleep_ms, and
// host_ok records a host error before the caller returns its own failure value. timegm goes the
// other way, from fields to seconds, and uses gmtime_r to normalise the record.
constexpr long kNanoPerMilli = 1000000;

bool host_ok(APIRET rc) {
    if (rc == 0) return true;
    _crt_set_host_error(rc);
    return false;
}

// This is the host's raw count, whereas clock() subtracts start_ms from it.
bool milliseconds_since_start(uint32_t &ms) {
    return host_ok(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms));
}

// Sleep for ms milliseconds, in pieces the host takes.
int sleep_ms(uint64_t ms) {
    while (ms > 0) {
        // The piece is a 32-bit count, so a long wait is split: 3000000000 ms becomes 2147483647
        // and then 852516353.
        uint32_t piece = ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : uint32_t(ms);
        if (!host_ok(DosSleep(piece))) return -1;
        ms -= piece;
    }
    return 0;
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar
// (month 1-12 after normalisation by the caller).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    // Years start in March here, so the leap day comes last and one formula covers the month
    // lengths. 1970-01-01 is day 306 of year 1969: era 4, yoe 369, doe 135080, and 4 * 146097 +
    // 135080 - 719468 = 0.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years, which keeps yoe within 0
    // to 399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool known_clock(clockid_t clock) {
    if (clock == CLOCK_REALTIME || clock == CLOCK_MONOTONIC || clock == CLOCK_PROCESS_CPUTIME_ID) return true;
    errno = EINVAL;
    return false;
}
}  // namespace

extern "C" {

/* clock_gettime */
int clock_gettime(clockid_t clock, struct timespec *ts) {
    if (!known_clock(clock)) return -1;
    if (!ts) {
        errno = EINVAL;
        return -1;
    }
    if (clock == CLOCK_REALTIME) {
        struct _timeb now;
        _ftime(&now);
        // _ftime returns no status; a time of -1 is its sign that the clock could not be read.
        if (now.time == -1) return -1;
        ts->tv_sec = now.time;
        ts->tv_nsec = long(now.millitm) * kNanoPerMilli;
        return 0;
    }
    uint32_t ms;
    if (clock == CLOCK_PROCESS_CPUTIME_ID) {
        clock_t c = ::clock();
        if (c == -1) return -1;
        ms = uint32_t(c);
    } else if (!milliseconds_since_start(ms)) {
        return -1;
    }
    // 12345 ms splits into 12 s and 345000000 ns.
    ts->tv_sec = time_t(ms / 1000);
    ts->tv_nsec = long(ms % 1000) * kNanoPerMilli;
    return 0;
}

/* clock_getres */
int clock_getres(clockid_t clock, struct timespec *ts) {
    if (!known_clock(clock)) return -1;
    if (ts) {
        ts->tv_sec = 0;
        ts->tv_nsec = kNanoPerMilli;
    }
    return 0;
}

/* nanosleep */
int nanosleep(const struct timespec *request, struct timespec *remain) {
    if (!request || request->tv_nsec < 0 || request->tv_nsec >= 1000 * kNanoPerMilli || request->tv_sec < 0) {
        errno = EINVAL;
        return -1;
    }
    // Rounding up keeps the requested wait from being shortened: 1 ns gives 1 ms, 1500000 ns give
    // 2 ms.
    uint64_t ms = uint64_t(request->tv_sec) * 1000 + uint64_t((request->tv_nsec + kNanoPerMilli - 1) / kNanoPerMilli);
    if (sleep_ms(ms) != 0) return -1;
    if (remain) remain->tv_sec = 0, remain->tv_nsec = 0;
    return 0;
}

/* gettimeofday */
int gettimeofday(struct timeval *tv, void *zone) {
    struct _timeb now;
    _ftime(&now);
    if (now.time == -1) return -1;
    if (tv) {
        tv->tv_sec = now.time;
        tv->tv_usec = long(now.millitm) * 1000;
    }
    if (zone) {
        auto *z = static_cast<struct timezone *>(zone);
        z->tz_minuteswest = int(_timezone / 60);
        z->tz_dsttime = _daylight;
    }
    return 0;
}

/* gmtime_r */
struct tm *gmtime_r(const time_t *t, struct tm *result) {
    CrtGuard guard;
    if (!t || !result || !crt_time::breakdown(*t, 0, 0, nullptr, result)) return nullptr;
    return result;
}

/* localtime_r */
struct tm *localtime_r(const time_t *t, struct tm *result) {
    CrtGuard guard;
    const TodCategory *tod = CurrentTod;
    if (!t || !result) return nullptr;
    unsigned flags = crt_time::CONVERT_LOCAL | crt_time::CONVERT_SHIFT_ALL;
    if (!crt_time::breakdown(*t, crt_time::zone_offset(tod), flags, tod, result)) return nullptr;
    return result;
}

/* tzset */
void tzset(void) { _tzset(); }

/* sleep */
unsigned sleep(unsigned seconds) { return sleep_ms(uint64_t(seconds) * 1000) == 0 ? 0 : seconds; }

/* usleep */
int usleep(unsigned microseconds) { return sleep_ms((uint64_t(microseconds) + 999) / 1000); }

/* utimes */
int utimes(const char *path, const struct timeval times[2]) {
    if (!times) return utime(path, nullptr);
    struct utimbuf stamps;
    // utimbuf holds whole seconds, so the microseconds are dropped.
    stamps.actime = times[0].tv_sec;
    stamps.modtime = times[1].tv_sec;
    return utime(path, &stamps);
}

/* timegm */
time_t timegm(struct tm *tm) {
    int64_t month = int64_t(tm->tm_mon);
    // Months outside 0 to 11 carry into the year, rounding down: tm_mon 14 gives the next year and
    // month 2, tm_mon -1 the previous year and month 11.
    int64_t year = int64_t(tm->tm_year) + 1900 + (month >= 0 ? month / 12 : -((11 - month) / 12));
    month -= (month >= 0 ? month / 12 : -((11 - month) / 12)) * 12;
    // Days count from the first of the month, so a tm_mday of 0 or 40 carries into the
    // neighbouring month by plain addition in 64 bits.
    int64_t t = (days_from_civil(year, month + 1, 1) + int64_t(tm->tm_mday) - 1) * 86400 + int64_t(tm->tm_hour) * 3600 +
                int64_t(tm->tm_min) * 60 + int64_t(tm->tm_sec);
    // Times before 1970 fail here too, and *tm is still unchanged.
    if (t < 0 || t > 0x7FFFFFFF) {
        errno = EOVERFLOW;
        return -1;
    }
    time_t result = time_t(t);
    struct tm normal;
    if (!gmtime_r(&result, &normal)) return -1;
    *tm = normal;
    return result;
}

}  // extern "C"
