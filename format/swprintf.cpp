// The printf family's wide-character array targets: _swprintf_ansi,
// _swprintfieee, vswprintf, _vswprintfieee.  The wide format is converted
// to multibyte form, formatted into a multibyte intermediate and converted
// back.
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include "format/array_target.h"
#include "locale/objects.h"
#include "runtime/crt.h"
#include "format/format.h"
#include "runtime/guard.h"

namespace {

// The wide format in multibyte form, from malloc; null on failure.
char *narrow_format(const wchar_t *format) {
    size_t n = _crt_wcstombs(nullptr, format, 0);
    if (n == size_t(-1)) return nullptr;
    char *mb = static_cast<char *>(malloc(n + 1));
    if (!mb) return nullptr;
    if (_crt_wcstombs(mb, format, n + 1) == size_t(-1)) {
        free(mb);
        return nullptr;
    }
    mb[n] = 0;
    return mb;
}

// The intermediate for n wide characters: the thread's standing buffer, or
// one for this call when that is too small (*own then says so).
char *intermediate(size_t bytes, bool *own) {
    CrtLocalData *data = _CrtGetLocalData();
    *own = false;
    if (bytes > size_t(data->wide_fmt_size)) {
        free(data->wide_fmt_buf);
        data->wide_fmt_buf = nullptr;
        *own = true;
        return static_cast<char *>(malloc(bytes));
    }
    if (!data->wide_fmt_buf) data->wide_fmt_buf = static_cast<char *>(malloc(size_t(data->wide_fmt_size)));
    return data->wide_fmt_buf;
}

int wide_format(wchar_t *buf, size_t n, const wchar_t *format, va_list ap, int ieee) {
    if (!buf || !format || n == 0) return -1;
    uint64_t want = uint64_t(n) * uint64_t(_mb_cur_max > 0 ? _mb_cur_max : 1) + 1;
    if (want > 0x7FFFFFFF) return -1;
    char *mb_format = narrow_format(format);
    if (!mb_format) return -1;
    bool own;
    char *mb = intermediate(size_t(want), &own);
    int result = -1;
    if (mb) {
        // The intermediate is bounded by its size: text beyond it could not
        // fit in the wide array either.
        if (_fmt_to_array(mb, size_t(want) - 1, mb_format, ap, ieee, kTargetWideArray) >= 0) {
            const char *src = mb;
            mbstate_t state = 0;
            size_t k = mbsrtowcs(buf, &src, n - 1, &state);
            if (k != size_t(-1)) {
                buf[k] = 0;
                result = int(k);
            }
        }
        if (own) free(mb);
    }
    free(mb_format);
    return result;
}

}  // namespace

extern "C" {

/* _swprintf_ansi */
int _swprintf_ansi(wchar_t *buf, size_t n, const wchar_t *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int r = wide_format(_fmt_opaque(buf), n, _fmt_opaque(format), ap, 0);
    va_end(ap);
    return r;
}

/* _swprintfieee */
int _swprintfieee(wchar_t *buf, size_t n, const wchar_t *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int r = wide_format(_fmt_opaque(buf), n, _fmt_opaque(format), ap, 1);
    va_end(ap);
    return r;
}

/* vswprintf */
int vswprintf(wchar_t *buf, size_t n, const wchar_t *format, va_list ap) {
    CrtGuard guard;
    return wide_format(_fmt_opaque(buf), n, _fmt_opaque(format), ap, 0);
}

/* _vswprintfieee */
int _vswprintfieee(wchar_t *buf, size_t n, const wchar_t *format, va_list ap) {
    CrtGuard guard;
    return wide_format(_fmt_opaque(buf), n, _fmt_opaque(format), ap, 1);
}

}  // extern "C"
