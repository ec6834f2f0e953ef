// The printf family's array targets: sprintf, _sprintf_ansi, _sprintfieee,
// vsprintf, _vsprintfieee.
#include <stdarg.h>
#include <stdio.h>
#include "format/array_target.h"
#include "format/format.h"
#include "runtime/guard.h"

extern "C" {

/* sprintf */
int sprintf(char *buf, const char *format, ...) {
    // Formats into a character array through _fmt_to_array, with the last arguments fixing the
    // ieee flag and the target kind. The size passed is kUnbounded, so the buffer must be large
    // enough for the whole result and its terminator. The variadic forms manage their own va_list,
    // and the v forms hand on the caller's.
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _fmt_to_array(_fmt_opaque(buf), kUnbounded, _fmt_opaque(format), ap, 0, kTargetArray);
    // The result is held in n so that va_end can run before the return.
    va_end(ap);
    return n;
}

/* _sprintf_ansi */
int _sprintf_ansi(char *buf, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _fmt_to_array(_fmt_opaque(buf), kUnbounded, _fmt_opaque(format), ap, 0, kTargetArray);
    va_end(ap);
    return n;
}

/* _sprintfieee */
int _sprintfieee(char *buf, const char *format, ...) {
    CrtGuard guard;
    va_list ap;
    va_start(ap, format);
    int n = _fmt_to_array(_fmt_opaque(buf), kUnbounded, _fmt_opaque(format), ap, 1, kTargetArray);
    va_end(ap);
    return n;
}

/* vsprintf */
int vsprintf(char *buf, const char *format, va_list ap) {
    CrtGuard guard;
    // Starting and ending ap is left to the caller.
    return _fmt_to_array(_fmt_opaque(buf), kUnbounded, _fmt_opaque(format), ap, 0, kTargetArray);
}

/* _vsprintfieee */
int _vsprintfieee(char *buf, const char *format, va_list ap) {
    CrtGuard guard;
    return _fmt_to_array(_fmt_opaque(buf), kUnbounded, _fmt_opaque(format), ap, 1, kTargetArray);
}

}  // extern "C"
