// Helpers shared by the operating-system services: host time stamps and
// calendar time (the host's 16-bit date and time words hold local time;
// mktime and localtime, in the library's zone that the host clock follows
// too, convert them), character lengths of path names, the handle limit.
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include "os/os_internal.h"
#include "locale/objects.h"

int _c_mblen(CharmapCategory *cm, const char *s, size_t n);
bool _crt_is_lead_byte(uint8_t b);

long os_stamp_to_time(uint16_t date, uint16_t time) {
    struct tm tm = {};
    tm.tm_year = (date >> 9) + 80;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    tm.tm_isdst = -1;
    return long(mktime(&tm));
}

void os_time_to_stamp(long t, uint16_t *date, uint16_t *time) {
    time_t tt = time_t(t);
    const struct tm *tm = localtime(&tt);
    int years = tm ? tm->tm_year - 80 : -1;
    if (years < 0) {
        *date = (1 << 5) | 1;      // the host's first day, 1 January 1980
        *time = 0;
        return;
    }
    if (years > 127) years = 127;
    *date = uint16_t(tm->tm_mday | ((tm->tm_mon + 1) << 5) | (years << 9));
    *time = uint16_t((tm->tm_sec / 2) | (tm->tm_min << 5) | (tm->tm_hour << 11));
}

bool os_single_byte() {
    const uint8_t *lead = _crt_globals.dbcs_table;
    return CurrentCharmap->mblen == _c_mblen && (!lead || lead[0] == 0);
}

int os_char_length(const char *s) {
    if (!*s) return 0;
    // The built-in map: a byte that is not a lead byte is a character.
    if (CurrentCharmap->mblen == _c_mblen && !_crt_is_lead_byte(uint8_t(*s))) return 1;
    return mblen(s, 2);
}

uint32_t os_raise_handle_limit() {
    int32_t delta = 64;
    uint32_t limit;
    return DosSetRelMaxFH(&delta, &limit);
}
