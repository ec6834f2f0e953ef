// The C99 members of the printf and scanf families that the library's own
// interface lacks: snprintf, vsnprintf, vscanf, vfscanf, vsscanf, swprintf,
// swscanf, vswscanf.  They run the same engines as the library's entry
// points, with the bounded array target for the sized forms; swprintf
// follows C99 where the text does not fit.
#include <stdarg.h>
#include <stdio.h>
#include <wchar.h>
#include <stdlib.h>
#include <string.h>
#include "format/array_target.h"
#include "format/format.h"
#include "format/input.h"
#include "format/stream_target.h"
#include "runtime/guard.h"

namespace {

// At most size - 1 characters and a terminator; size 0 stores nothing (the
// array may then be null).  The result counts every character produced.
// C99's conversions: the IEEE texts and "%F", the size letters "hh", "ll",
// "j", "z", "t", and "%a".
constexpr int kC99Switch = 1 | kFmtC99;

int bounded(char *buf, size_t size, const char *format, va_list ap) {
    char scratch;
    if (size == 0) return _fmt_to_array(&scratch, 0, format, ap, kC99Switch, kTargetArray);
    return _fmt_to_array(buf, size - 1, format, ap, kC99Switch, kTargetArray);
}

int scan_text(const char *text, const char *format, va_list ap) {
    if (!format) return 0;
    if (!text) return -1;
    InSource s;
    _scan_string_source(&s, kSourceString, text);
    return _scan_format(&s, format, ap, 1 | kScanC99);
}

// C99's rule for the wide array: a text of n or more wide characters is a
// failure (-1), where the library's own vswprintf stores the first n - 1.
// One more element of room tells the two apart.
int wide_bounded(wchar_t *buf, size_t n, const wchar_t *format, va_list ap) {
    if (!buf || n == 0 || n > 0x3FFFFFFF) return -1;
    auto *wide = static_cast<wchar_t *>(malloc((n + 1) * sizeof(wchar_t)));
    if (!wide) return -1;
    int r = vswprintf(wide, n + 1, format, ap);
    if (r >= 0 && size_t(r) < n) memcpy(buf, wide, (size_t(r) + 1) * sizeof(wchar_t));
    else r = -1;
    free(wide);
    return r;
}

}  // namespace

// The wide string source of the library's own swscanf forms (swscanf.cpp).
int scan_wide(const wchar_t *text, const wchar_t *format, va_list ap, int ieee);

extern "C" {

/* snprintf */
int snprintf(char *buf, size_t size, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = bounded(_fmt_opaque(buf), size, _fmt_opaque(format), ap);
    va_end(ap);
    return n;
}

/* vsnprintf */
int vsnprintf(char *buf, size_t size, const char *format, va_list ap) {
    CrtGuard guard;
    return bounded(_fmt_opaque(buf), size, _fmt_opaque(format), ap);
}

/* vscanf */
int vscanf(const char *format, va_list ap) {
    CrtGuard guard;
    return _scan_stream(stdin, _fmt_opaque(format), ap, 1 | kScanC99);
}

/* vfscanf */
int vfscanf(FILE *stream, const char *format, va_list ap) {
    CrtGuard guard;
    return _scan_stream(_fmt_opaque(stream), _fmt_opaque(format), ap, 1 | kScanC99);
}

/* vsscanf */
int vsscanf(const char *text, const char *format, va_list ap) {
    CrtGuard guard;
    return scan_text(_fmt_opaque(text), _fmt_opaque(format), ap);
}

/* swprintf */
int swprintf(wchar_t *buf, size_t n, const wchar_t *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int r = wide_bounded(buf, n, format, ap);
    va_end(ap);
    return r;
}

/* swscanf */
int swscanf(const wchar_t *text, const wchar_t *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = scan_wide(_fmt_opaque(text), _fmt_opaque(format), ap, 0);
    va_end(ap);
    return n;
}

/* vswscanf */
int vswscanf(const wchar_t *text, const wchar_t *format, va_list ap) {
    CrtGuard guard;
    return scan_wide(_fmt_opaque(text), _fmt_opaque(format), ap, 0);
}

}  // extern "C"
