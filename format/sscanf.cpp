// The scanf family's string sources: sscanf, _sscanf_ansi, _sscanfieee.
#include <stdarg.h>
#include <stdio.h>
#include "format/input.h"
#include "format/format.h"
#include "runtime/guard.h"

namespace {

// Scans a string by wrapping it in an InSource and running the same _scan_format engine that
// serves streams. The source lives on the stack, so no scanning position carries over between
// calls. The format is tested before the text: a null format gives 0 even when the text is null
// too, and a null text alone gives -1.
int scan_string(const char *text, const char *format, va_list ap, int ieee) {
    if (!format) return 0;
    if (!text) return -1;
    InSource s;
    _scan_string_source(&s, kSourceString, text);
    return _scan_format(&s, format, ap, ieee);
}

}  // namespace

extern "C" {

/* sscanf */
int sscanf(const char *text, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = scan_string(_fmt_opaque(text), _fmt_opaque(format), ap, 0);
    va_end(ap);
    return n;
}

/* _sscanf_ansi */
int _sscanf_ansi(const char *text, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = scan_string(_fmt_opaque(text), _fmt_opaque(format), ap, 0);
    va_end(ap);
    return n;
}

/* _sscanfieee */
int _sscanfieee(const char *text, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = scan_string(_fmt_opaque(text), _fmt_opaque(format), ap, 1);
    va_end(ap);
    return n;
}

}  // extern "C"
