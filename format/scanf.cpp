// The scanf family's stream sources: scanf, _scanf_ansi, _scanfieee, fscanf,
// _fscanf_ansi, _fscanfieee.
#include <stdarg.h>
#include <stdio.h>
#include "format/format.h"
#include "format/stream_target.h"
#include "runtime/guard.h"

extern "C" {

/* scanf */
int scanf(const char *format, ...) {
    // Reads formatted input from a stream by passing the format and arguments to _scan_stream,
    // which holds the stream for the whole call and returns the assignments made, or -1. The entry
    // points differ only in using stdin or the caller's stream and in the last argument, 1 for the
    // ieee names. That flag lets the floating-point conversions accept infinities and NaNs, and
    // enables 'F'.
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _scan_stream(stdin, _fmt_opaque(format), ap, 0);
    // va_end must come before the return, so the result waits in n.
    va_end(ap);
    return n;
}

/* _scanf_ansi */
int _scanf_ansi(const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _scan_stream(stdin, _fmt_opaque(format), ap, 0);
    va_end(ap);
    return n;
}

/* _scanfieee */
int _scanfieee(const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _scan_stream(stdin, _fmt_opaque(format), ap, 1);
    va_end(ap);
    return n;
}

/* fscanf */
int fscanf(FILE *stream, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    // _scan_stream tests the format first: a null format gives 0, and a null stream gives -1.
    int n = _scan_stream(_fmt_opaque(stream), _fmt_opaque(format), ap, 0);
    va_end(ap);
    return n;
}

/* _fscanf_ansi */
int _fscanf_ansi(FILE *stream, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _scan_stream(_fmt_opaque(stream), _fmt_opaque(format), ap, 0);
    va_end(ap);
    return n;
}

/* _fscanfieee */
int _fscanfieee(FILE *stream, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _scan_stream(_fmt_opaque(stream), _fmt_opaque(format), ap, 1);
    va_end(ap);
    return n;
}

}  // extern "C"
