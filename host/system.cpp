// System values, date and time, code pages: DosQuerySysInfo,
// DosGetDateTime, DosQueryCp, DosQueryDBCSEnv.
#include "clock_zone.h"
#include "host_internal.h"

#include <stdlib.h>
#include <string.h>
#include <sys/sysinfo.h>
#include <time.h>

namespace {

constexpr uint32_t kVersionMajor = 20;
constexpr uint32_t kVersionMinor = 45;
constexpr uint32_t kDefaultCodePage = 850;

// The setting counts only if the whole string is a decimal number from 1 to 65535. "850x", "0" or
// "70000" falls back to the default, as does an unset or empty variable.
uint32_t current_code_page() {
    const char *s = zh::env_value("ZEPHOST_CODEPAGE");
    if (s && *s) {
        char *end;
        unsigned long cp = strtoul(s, &end, 10);
        if (*end == 0 && cp > 0 && cp < 65536) return uint32_t(cp);
    }
    return kDefaultCodePage;
}

struct LeadRanges {
    uint32_t code_page;
    // The longest entry fills four bytes and the initializer zeroes the rest, so a scan by pairs
    // always meets a zero inside the array.
    uint8_t ranges[8];  // first, last pairs, 0-terminated
};

// Double-byte code pages and their lead-byte ranges.
const LeadRanges kLeadRanges[] = {
    {932, {0x81, 0x9F, 0xE0, 0xFC, 0, 0}},
    {942, {0x81, 0x9F, 0xE0, 0xFC, 0, 0}},
    {943, {0x81, 0x9F, 0xE0, 0xFC, 0, 0}},
    {936, {0x81, 0xFE, 0, 0}},
    {1381, {0x8C, 0xFE, 0, 0}},
    {949, {0x81, 0xFE, 0, 0}},
    {950, {0x81, 0xFE, 0, 0}},
    {1386, {0x81, 0xFE, 0, 0}},
};

// Milliseconds on the monotonic clock, so setting the date does not move them. The cast keeps the
// low 32 bits: the count wraps to 0 after about 49.7 days, and intervals must be taken by unsigned
// subtraction.
uint32_t ms_count() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

// The same clock as DosGetDateTime, so that both agree on the second.
int64_t utc_seconds() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec);
}

}  // namespace

extern "C" {

/* DosQuerySysInfo */
APIRET DosQuerySysInfo(uint32_t first, uint32_t last, void *buf, uint32_t cb) {
    if (first < 1 || last > QSV_MAX || first > last || !buf) return ERROR_INVALID_PARAMETER;
    // One 32-bit word per index, both ends included: first 5 and last 7 need 12 bytes. The check
    // above has bounded the range, so the product cannot overflow.
    if (cb < (last - first + 1) * 4) return ERROR_BUFFER_OVERFLOW;
    auto *out = static_cast<uint32_t *>(buf);
    for (uint32_t i = first; i <= last; ++i) {
        uint32_t v = 0;
        switch (i) {
        case QSV_MAX_PATH_LENGTH: v = 260; break;
        case QSV_MAX_TEXT_SESSIONS: v = 16; break;
        case QSV_VERSION_MAJOR: v = kVersionMajor; break;
        case QSV_VERSION_MINOR: v = kVersionMinor; break;
        case QSV_VERSION_REVISION: v = 0; break;
        case QSV_MS_COUNT: v = ms_count(); break;
        case QSV_TIME_LOW: v = uint32_t(utc_seconds()); break;
        case QSV_TIME_HIGH: v = uint32_t(uint64_t(utc_seconds()) >> 32); break;
        case QSV_TOTPHYSMEM: {
            struct sysinfo si;
            if (sysinfo(&si) == 0) {
                uint64_t total = uint64_t(si.totalram) * si.mem_unit;
                // Capped instead of truncated: exactly 4 GiB would otherwise be reported as 0.
                v = total > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(total);
            }
            break;
        }
        // An index in range without a case of its own yields 0, not an error.
        default: v = 0; break;
        }
        out[i - first] = v;
    }
    return NO_ERROR;
}

/* DosGetDateTime: local time under the zone "TZ" gives in host syntax. */
APIRET DosGetDateTime(HostDateTime *dt) {
    if (!dt) return ERROR_INVALID_PARAMETER;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    zh::HostZone zone;
    zh::parse_host_tz(zh::clock_tz(), zone, nullptr);
    zh::LocalTime lt;
    zh::local_time(int64_t(ts.tv_sec), zone, lt);
    dt->hours = uint8_t(lt.hours);
    dt->minutes = uint8_t(lt.minutes);
    dt->seconds = uint8_t(lt.seconds);
    // Nanoseconds to hundredths, rounded down: 987654321 gives 98, and the result stays within 0
    // to 99.
    dt->hundredths = uint8_t(ts.tv_nsec / 10000000L);
    dt->day = uint8_t(lt.day);
    dt->month = uint8_t(lt.month);
    dt->year = uint16_t(lt.year);
    dt->timezone = int16_t(zone.west / 60);
    dt->weekday = uint8_t(lt.weekday);
    return NO_ERROR;
}

/* DosQueryCp: the current code page, then the prepared ones. */
APIRET DosQueryCp(uint32_t cb, uint32_t *code_pages, uint32_t *cb_out) {
    if (!code_pages || !cb_out) return ERROR_INVALID_PARAMETER;
    uint32_t cp = current_code_page();
    uint32_t list[3] = {cp, cp, 437};
    // Only whole entries are copied: 10 bytes hold two, and 8 is reported back. A short list is no
    // error unless not even one entry fits.
    uint32_t n = cb / 4;
    if (n == 0) return ERROR_BUFFER_OVERFLOW;
    if (n > 3) n = 3;
    memcpy(code_pages, list, n * 4);
    *cb_out = n * 4;
    return NO_ERROR;
}

/* DosQueryDBCSEnv */
APIRET DosQueryDBCSEnv(uint32_t cb, const HostCountryCode *cc, char *buf) {
    if (!buf || cb < 2) return ERROR_INVALID_PARAMETER;
    uint32_t cp = (cc && cc->codepage) ? cc->codepage : current_code_page();
    // The zeros serve as the end mark after the copied ranges, and are the whole answer for a code
    // page that is not in the table.
    memset(buf, 0, cb);
    for (const LeadRanges &r : kLeadRanges) {
        if (r.code_page != cp) continue;
        uint32_t n = 0;
        while (r.ranges[n]) n += 2;
        // Room for the closing zero pair is required too: code page 932 has n = 4 and needs 6
        // bytes. On failure the buffer is already cleared.
        if (n + 2 > cb) return ERROR_BUFFER_OVERFLOW;
        memcpy(buf, r.ranges, n);
        break;
    }
    return NO_ERROR;
}

}  // extern "C"
