// The fixed-form date text: asctime, ctime, and the POSIX forms into the
// caller's buffer, asctime_r and ctime_r.
#include <stdlib.h>
#include "runtime/crt.h"
#include "runtime/guard.h"
#include "time/timecore.h"

namespace {

// 24 characters of text, the newline and the terminator.
constexpr size_t kDateText = 26;
// Each name takes four characters with its blank, so index * 4 finds it and the copy brings the
// separator along.
const char kDayNames[] = "Sun Mon Tue Wed Thu Fri Sat ";
const char kMonthNames[] = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec ";

// Negating in unsigned arithmetic keeps INT_MIN defined: it gives 2147483648.
inline uint32_t magnitude(int v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

// "Www Mmm dd hh:mm:ss yyyy\n": fields take their lowest digits, so the
// text never outgrows its 26 bytes.
char *format_date(const struct tm *tm, char *out) {
    using crt_time::put_digits;
    // Both values index the name tables, so they are checked before anything is written to out.
    if (tm->tm_wday < 0 || tm->tm_wday > 6 || tm->tm_mon < 0 || tm->tm_mon > 11) {
        _crt_set_errno(36);
        return nullptr;
    }
    char *p = out;
    for (int i = 0; i < 4; ++i) *p++ = kDayNames[tm->tm_wday * 4 + i];
    for (int i = 0; i < 4; ++i) *p++ = kMonthNames[tm->tm_mon * 4 + i];
    p = put_digits(p, magnitude(tm->tm_mday), 2);
    // A leading zero in the day becomes a blank: 5 gives "05", then " 5".
    if (p[-2] == '0') p[-2] = ' ';
    *p++ = ' ';
    p = put_digits(p, magnitude(tm->tm_hour), 2);
    *p++ = ':';
    p = put_digits(p, magnitude(tm->tm_min), 2);
    *p++ = ':';
    p = put_digits(p, magnitude(tm->tm_sec), 2);
    *p++ = ' ';
    // The sum is made in 64 bits because tm_year + 1900 can overflow an int.
    p = put_digits(p, magnitude(int(int64_t(tm->tm_year) + 1900)), 4);
    *p++ = '\n';
    *p = 0;
    return out;
}

// Allocated on first use and then kept, so asctime and ctime overwrite each other's text. A failed
// malloc returns null and is tried again on the next call.
char *date_text_buffer() {
    CrtLocalData *d = _crt_local_data();
    if (!d->date_text) d->date_text = static_cast<char *>(malloc(kDateText));
    return d->date_text;
}

}  // namespace

extern "C" {

/* asctime */
char *asctime(const struct tm *tm) {
    CrtGuard guard;
    if (!tm) return nullptr;
    char *out = date_text_buffer();
    return out ? format_date(tm, out) : nullptr;
}

/* ctime */
char *ctime(const time_t *t) {
    CrtGuard guard;
    struct tm *tm = localtime(t);
    if (!tm) return nullptr;
    char *out = date_text_buffer();
    return out ? format_date(tm, out) : nullptr;
}

/* asctime_r */
char *asctime_r(const struct tm *tm, char *buffer) {
    CrtGuard guard;
    if (!tm || !buffer) return nullptr;
    return format_date(tm, buffer);
}

/* ctime_r */
char *ctime_r(const time_t *t, char *buffer) {
    CrtGuard guard;
    // A local struct keeps the result out of the buffer that localtime returns.
    struct tm tm;
    if (!buffer || !localtime_r(t, &tm)) return nullptr;
    return format_date(&tm, buffer);
}

}  // extern "C"
