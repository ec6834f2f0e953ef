// The scanf family's wide-string sources: _swscanf_ansi, _swscanfieee.
// Input and format are converted to multibyte form and scanned as such.
#include <stdarg.h>
#include <stdlib.h>
#include <wchar.h>
#include "format/input.h"
#include "locale/objects.h"
#include "format/format.h"
#include "runtime/guard.h"

namespace {

// text converted character by character into a malloc buffer; null on failure.
char *narrow_text(const wchar_t *text) {
    size_t length = _crt_wcslen(text);
    size_t most = size_t(_mb_cur_max > 0 ? _mb_cur_max : 1);
    if (length >= (size_t(0x7FFFFFFF) / most) - 1) return nullptr;
    char *mb = static_cast<char *>(malloc((length + 1) * most));
    if (!mb) return nullptr;
    size_t used = 0;
    for (size_t i = 0; i < length; ++i) {
        int n = _crt_wctomb(mb + used, text[i]);
        if (n < 0) {
            free(mb);
            return nullptr;
        }
        used += size_t(n);
    }
    mb[used] = 0;
    return mb;
}

// The format through the string conversion; null on failure.
char *narrow_format(const wchar_t *format) {
    size_t n = _crt_wcstombs(nullptr, format, 0);
    if (n == size_t(-1)) return nullptr;
    char *mb = static_cast<char *>(malloc(n + 1));
    if (mb && _crt_wcstombs(mb, format, n + 1) == size_t(-1)) {
        free(mb);
        return nullptr;
    }
    if (mb) mb[n] = 0;
    return mb;
}

}  // namespace

// The wide string source, shared with the C99 forms (c99_stdio.cpp).
int scan_wide(const wchar_t *text, const wchar_t *format, va_list ap, int ieee) {
    if (!format) return 0;
    if (!text) return -1;
    char *mb_text = narrow_text(text);
    char *mb_format = mb_text ? narrow_format(format) : nullptr;
    int n = -1;
    if (mb_format) {
        InSource s;
        _scan_string_source(&s, kSourceWideString, mb_text);
        n = _scan_format(&s, mb_format, ap, ieee);
    }
    free(mb_text);
    free(mb_format);
    return n;
}


extern "C" {

/* _swscanf_ansi */
int _swscanf_ansi(const wchar_t *text, const wchar_t *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = scan_wide(_fmt_opaque(text), _fmt_opaque(format), ap, 0);
    va_end(ap);
    return n;
}

/* _swscanfieee */
int _swscanfieee(const wchar_t *text, const wchar_t *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = scan_wide(_fmt_opaque(text), _fmt_opaque(format), ap, 1);
    va_end(ap);
    return n;
}

}  // extern "C"
