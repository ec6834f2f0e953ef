// clock_zone.h - the host's time zone: the "TZ" rule the host clock follows
// and its conversion from the Linux zone configuration.
#pragma once
#include <stdint.h>

namespace zh {

// A zone in the host's own "TZ" syntax, decoded.
struct HostZone {
    int32_t west;           // seconds west of UTC (whole minutes)
    bool daylight;          // a daylight name is given
    int32_t start_month, start_week, start_day, start_time;
    int32_t end_month, end_week, end_day, end_time;
    int32_t shift;
};

// Decodes a host-syntax "TZ" the way the runtime library's _tzset does
// (a rule that does not parse leaves the default rule).  strict: false
// unless the whole text is well-formed host syntax.
void parse_host_tz(const char *tz, HostZone &zone, bool *strict);

// The host-syntax text for a Linux "TZ" value (a POSIX rule, a zone file
// name, or null for the machine's zone); out holds at least 64 bytes.
void linux_zone_to_host(const char *linux_tz, char *out, uint32_t cb);

// Days from 1970-01-01 to the date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, int m, int d);

// Local date and time of a UTC time under the zone.
struct LocalTime {
    int32_t year, month, day, hours, minutes, seconds, weekday;
    bool dst;
};
void local_time(int64_t utc, const HostZone &zone, LocalTime &out);

// Puts the host-syntax "TZ" into the Linux environment at start-up.
void prepare_time_zone();

// The "TZ" the host clock follows now.
const char *clock_tz();

}  // namespace zh
