// The printf family's stream targets: printf, _printf_ansi, _printfieee,
// vprintf, _vprintfieee, fprintf, _fprintf_ansi, _fprintfieee, vfprintf,
// _vfprintfieee.
#include <stdarg.h>
#include <stdio.h>
#include "format/format.h"
#include "format/stream_target.h"
#include "runtime/guard.h"

extern "C" {

/* printf */
int printf(const char *format, ...) {
    // Sends formatted output to a stream by handing the format and arguments to _fmt_to_stream,
    // which holds the stream for the whole call and returns the character count or a negative
    // value. The entry points differ in where the stream comes from, stdout or the caller, and in
    // the last argument, which is 1 for the ieee names and 0 for the others. The variadic forms
    // open and close their own va_list, while the v forms pass on the caller's.
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _fmt_to_stream(stdout, _fmt_opaque(format), ap, 0);
    // va_end has to run before the function returns, so the result waits in n.
    va_end(ap);
    return n;
}

/* _printf_ansi */
int _printf_ansi(const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _fmt_to_stream(stdout, _fmt_opaque(format), ap, 0);
    va_end(ap);
    return n;
}

/* _printfieee */
int _printfieee(const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _fmt_to_stream(stdout, _fmt_opaque(format), ap, 1);
    va_end(ap);
    return n;
}

/* vprintf */
int vprintf(const char *format, va_list ap) {
    CrtGuard guard;
    // The caller started ap and stays responsible for its va_end.
    return _fmt_to_stream(stdout, _fmt_opaque(format), ap, 0);
}

/* _vprintfieee */
int _vprintfieee(const char *format, va_list ap) {
    CrtGuard guard;
    return _fmt_to_stream(stdout, _fmt_opaque(format), ap, 1);
}

/* fprintf */
int fprintf(FILE *stream, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    // In _fmt_to_stream a null format gives -1 before the stream is looked at; a null stream gives
    // -1 with errno set to EBADFILE.
    int n = _fmt_to_stream(_fmt_opaque(stream), _fmt_opaque(format), ap, 0);
    va_end(ap);
    return n;
}

/* _fprintf_ansi */
int _fprintf_ansi(FILE *stream, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _fmt_to_stream(_fmt_opaque(stream), _fmt_opaque(format), ap, 0);
    va_end(ap);
    return n;
}

/* _fprintfieee */
int _fprintfieee(FILE *stream, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _fmt_to_stream(_fmt_opaque(stream), _fmt_opaque(format), ap, 1);
    va_end(ap);
    return n;
}

/* vfprintf */
int vfprintf(FILE *stream, const char *format, va_list ap) {
    CrtGuard guard;
    return _fmt_to_stream(_fmt_opaque(stream), _fmt_opaque(format), ap, 0);
}

/* _vfprintfieee */
int _vfprintfieee(FILE *stream, const char *format, va_list ap) {
    CrtGuard guard;
    return _fmt_to_stream(_fmt_opaque(stream), _fmt_opaque(format), ap, 1);
}

}  // extern "C"
