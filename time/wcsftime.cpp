// Wide time formatting: wcsftime and the C locale's built-in method, which
// formats through the multibyte formatter.
#include <stdlib.h>
#include "runtime/crt.h"
#include "runtime/guard.h"
#include "time/timecore.h"

/* _builtin_wcsftime: the C locale's wide formatter */
size_t _builtin_wcsftime(TimeCategory *ti, wchar_t *wcs, size_t max, const wchar_t *format,
                         const struct tm *tm, int *err) {
    if (!wcs || max == 0 || !format || !tm) return 0;
    CharmapCategory *cm = CurrentCharmap;
    // At least 1, so the divisions below cannot divide by zero.
    size_t mb = size_t(cm->mb_cur_max > 0 ? cm->mb_cur_max : 1);
    size_t wlen = _crt_wcslen(format);
    // Keeps max * mb and wlen * mb + 1 from wrapping around in the allocations, which assume that
    // each wide character takes up to mb bytes.
    if (max > (SIZE_MAX - 1) / mb || wlen > (SIZE_MAX - 1) / mb) {
        if (err) *err = 13;
        return 0;
    }
    char *mbformat = static_cast<char *>(malloc(wlen * mb + 1));
    char *text = static_cast<char *>(malloc(max * mb));
    size_t result = 0;
    if (!mbformat || !text) {
        if (err) *err = 13;
    } else if (_crt_wcstombs(mbformat, format, wlen * mb + 1) != size_t(-1)) {
        size_t n = ti->strftime ? ti->strftime(ti, CurrentTod, text, max * mb, mbformat, tm) : 0;
        if (n > 0) {
            // The byte buffer can hold more characters than wcs: with max 10 and mb 2 it has room
            // for 19 one-byte characters. A count equal to max means no room was left for the
            // terminator, so it is treated as failure.
            size_t w = cm->mbstowcs(cm, wcs, text, max);
            if (w != size_t(-1) && w < max) result = w;
        }
    }
    free(mbformat);
    free(text);
    // Every failure from the allocations on leaves an empty string; the early returns above leave
    // wcs untouched.
    if (result == 0) wcs[0] = 0;
    return result;
}

extern "C" {

/* wcsftime */
size_t wcsftime(wchar_t *wcs, size_t max, const wchar_t *format, const struct tm *tm) {
    CrtGuard guard;
    TimeCategory *ti = CurrentTime;
    if (!ti->wcsftime) return 0;
    return ti->wcsftime(ti, wcs, max, format, tm, &_crt_local_data()->err);
}

}  // extern "C"
