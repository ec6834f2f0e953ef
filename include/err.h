/* err.h - messages "program: text: error text" on stderr, with or without
 * ending the process. */
#ifndef _ERR_H
#define _ERR_H
#include <_zepdefs.h>
#include <stdarg.h>
_ZEP_BEGIN
void err(int status, const char *format, ...) _ZEP_NORETURN;
void errx(int status, const char *format, ...) _ZEP_NORETURN;
void verr(int status, const char *format, va_list args) _ZEP_NORETURN;
void verrx(int status, const char *format, va_list args) _ZEP_NORETURN;
void warn(const char *format, ...);
void warnx(const char *format, ...);
void vwarn(const char *format, va_list args);
void vwarnx(const char *format, va_list args);
_ZEP_END
#endif
