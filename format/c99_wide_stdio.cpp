// The C99 wide formatted stream functions: fwprintf, wprintf, vfwprintf,
// vwprintf, fwscanf, wscanf, vfwscanf, vwscanf.  A stream holds bytes, so
// the wide format goes through its multibyte form and the narrow engines,
// which already convert "%lc" and "%ls" arguments; "%c" and "%s" keep their
// byte meaning, as in the wide array functions.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include "format/format.h"
#include "format/stream_target.h"
#include "runtime/crt.h"
#include "locale/objects.h"
#include "runtime/guard.h"

namespace {

// The format in multibyte form, in a malloc buffer; null (errno 13 or the
// conversion's) on failure.
char *multibyte_format(const wchar_t *format) {
    if (!format) return nullptr;
    size_t n = _crt_wcstombs(nullptr, format, 0);
    if (n == size_t(-1)) return nullptr;
    char *mb = static_cast<char *>(malloc(n + 1));
    if (!mb) {
        _crt_set_errno(13);
        return nullptr;
    }
    _crt_wcstombs(mb, format, n + 1);
    mb[n] = 0;
    return mb;
}

int print_wide(FILE *stream, const wchar_t *format, va_list ap) {
    char *mb = multibyte_format(format);
    if (!mb) return -1;
    int n = vfprintf(stream, mb, ap);
    free(mb);
    return n;
}

int scan_wide_stream(FILE *stream, const wchar_t *format, va_list ap) {
    if (!format) return 0;
    char *mb = multibyte_format(format);
    if (!mb) return -1;
    int n = _scan_stream(stream, mb, ap, 0);
    free(mb);
    return n;
}

}  // namespace

extern "C" {

/* vfwprintf */
int vfwprintf(FILE *stream, const wchar_t *format, va_list ap) {
    CrtGuard guard;
    return print_wide(_fmt_opaque(stream), _fmt_opaque(format), ap);
}

/* vwprintf */
int vwprintf(const wchar_t *format, va_list ap) { return vfwprintf(stdout, format, ap); }

/* fwprintf */
int fwprintf(FILE *stream, const wchar_t *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = vfwprintf(stream, format, ap);
    va_end(ap);
    return n;
}

/* wprintf */
int wprintf(const wchar_t *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = vfwprintf(stdout, format, ap);
    va_end(ap);
    return n;
}

/* vfwscanf */
int vfwscanf(FILE *stream, const wchar_t *format, va_list ap) {
    CrtGuard guard;
    return scan_wide_stream(_fmt_opaque(stream), _fmt_opaque(format), ap);
}

/* vwscanf */
int vwscanf(const wchar_t *format, va_list ap) { return vfwscanf(stdin, format, ap); }

/* fwscanf */
int fwscanf(FILE *stream, const wchar_t *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = vfwscanf(stream, format, ap);
    va_end(ap);
    return n;
}

/* wscanf */
int wscanf(const wchar_t *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = vfwscanf(stdin, format, ap);
    va_end(ap);
    return n;
}

}  // extern "C"
