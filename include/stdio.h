/* stdio.h - streams, formatted input and output, temporary files. */
#ifndef _STDIO_H
#define _STDIO_H
#include <_zepdefs.h>
#include <stdarg.h>

_ZEP_BEGIN
/* A stream is a pointer to its control block (io/). */
typedef struct _FCB FILE;

/* ---- streams: control block, standard streams, opening, buffering ---- */


/* ---- stream reading, writing and positioning ------------------------- */


/* ---- formatted output ----------------------------------------------- */
/* The "ieee" forms print infinities and NaNs as text and know "%F". */
int printf(const char *format, ...);
int _printf_ansi(const char *format, ...);
int _printfieee(const char *format, ...);
int vprintf(const char *format, va_list args);
int _vprintfieee(const char *format, va_list args);
int fprintf(FILE *stream, const char *format, ...);
int _fprintf_ansi(FILE *stream, const char *format, ...);
int _fprintfieee(FILE *stream, const char *format, ...);
int vfprintf(FILE *stream, const char *format, va_list args);
int _vfprintfieee(FILE *stream, const char *format, va_list args);
int sprintf(char *buf, const char *format, ...);
int _sprintf_ansi(char *buf, const char *format, ...);
int _sprintfieee(char *buf, const char *format, ...);
int vsprintf(char *buf, const char *format, va_list args);
int _vsprintfieee(char *buf, const char *format, va_list args);
int _swprintf_ansi(wchar_t *buf, size_t n, const wchar_t *format, ...);
int _swprintfieee(wchar_t *buf, size_t n, const wchar_t *format, ...);
int vswprintf(wchar_t *buf, size_t n, const wchar_t *format, va_list args);
int _vswprintfieee(wchar_t *buf, size_t n, const wchar_t *format, va_list args);
/* The engine: target kind 0 array, 1 stream, 3 console, 4 wide intermediate. */
int __dofmto(int kind, void *target, const char *format, va_list args, int ieee);


/* ---- formatted input ------------------------------------------------ */
/* The "ieee" forms also read infinity and NaN and know "%F". */
int scanf(const char *format, ...);
int _scanf_ansi(const char *format, ...);
int _scanfieee(const char *format, ...);
int fscanf(FILE *stream, const char *format, ...);
int _fscanf_ansi(FILE *stream, const char *format, ...);
int _fscanfieee(FILE *stream, const char *format, ...);
int sscanf(const char *text, const char *format, ...);
int _sscanf_ansi(const char *text, const char *format, ...);
int _sscanfieee(const char *text, const char *format, ...);
int _swscanf_ansi(const wchar_t *text, const wchar_t *format, ...);
int _swscanfieee(const wchar_t *text, const wchar_t *format, ...);
/* The engine: source kind 0 string, 1 stream, 2 console, 4 wide copy. */
int __goscan(int kind, void *source, const char *format, va_list args, int ieee);


/* ---- temporary files and file names --------------------------------- */


_ZEP_END
#endif
