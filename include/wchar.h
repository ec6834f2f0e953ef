/* wchar.h - wide characters and restartable multibyte conversion.
 *
 * wchar_t is a 16-bit unsigned type (programs are compiled with
 * -fshort-wchar).  A multibyte character of the built-in character map is
 * one byte, or a lead byte and a non-zero trail byte; its wide value is
 * lead * 256 + trail.
 */
#ifndef _WCHAR_H
#define _WCHAR_H
#include <_zepdefs.h>
#include <stdarg.h>

#ifndef _WINT_T_DEFINED
#define _WINT_T_DEFINED
typedef __WINT_TYPE__ wint_t;
#endif
#ifndef _MBSTATE_T_DEFINED
#define _MBSTATE_T_DEFINED
typedef unsigned short mbstate_t;
#endif

#ifndef WEOF
#define WEOF ((wint_t)-1)
#endif
#define WCHAR_MIN 0
#define WCHAR_MAX 0xFFFF

struct tm;
_ZEP_BEGIN
size_t wcsftime(wchar_t *wcs, size_t max, const wchar_t *format, const struct tm *tm);
_ZEP_END

_ZEP_BEGIN
size_t mbrlen(const char *s, size_t n, mbstate_t *ps);
size_t mbrtowc(wchar_t *pwc, const char *s, size_t n, mbstate_t *ps);
size_t mbsrtowcs(wchar_t *dst, const char **src, size_t n, mbstate_t *ps);
int mbsinit(const mbstate_t *ps);
int wctob(wint_t c);
wint_t btowc(int c);
size_t wcrtomb(char *s, wchar_t wc, mbstate_t *ps);
size_t wcsrtombs(char *dst, const wchar_t **src, size_t n, mbstate_t *ps);

/* formatted wide strings */
int swprintf(wchar_t *buf, size_t n, const wchar_t *format, ...);
int vswprintf(wchar_t *buf, size_t n, const wchar_t *format, va_list args);
int swscanf(const wchar_t *text, const wchar_t *format, ...);
int vswscanf(const wchar_t *text, const wchar_t *format, va_list args);

/* formatted wide stream input and output (a stream is a FILE *) */
struct _FCB;
int fwprintf(struct _FCB *stream, const wchar_t *format, ...);
int wprintf(const wchar_t *format, ...);
int vfwprintf(struct _FCB *stream, const wchar_t *format, va_list args);
int vwprintf(const wchar_t *format, va_list args);
int fwscanf(struct _FCB *stream, const wchar_t *format, ...);
int wscanf(const wchar_t *format, ...);
int vfwscanf(struct _FCB *stream, const wchar_t *format, va_list args);
int vwscanf(const wchar_t *format, va_list args);
int fwide(struct _FCB *stream, int mode);

/* wide numbers */
long wcstol(const wchar_t *s, wchar_t **end, int base);
unsigned long wcstoul(const wchar_t *s, wchar_t **end, int base);
long long wcstoll(const wchar_t *s, wchar_t **end, int base);
unsigned long long wcstoull(const wchar_t *s, wchar_t **end, int base);
double wcstod(const wchar_t *s, wchar_t **end);
float wcstof(const wchar_t *s, wchar_t **end);
long double wcstold(const wchar_t *s, wchar_t **end);

/* wide strings and memory */
size_t wcslen(const wchar_t *s);
size_t wcsnlen(const wchar_t *s, size_t max);
wchar_t *wcscpy(wchar_t *dst, const wchar_t *src);
wchar_t *wcsncpy(wchar_t *dst, const wchar_t *src, size_t n);
wchar_t *wcscat(wchar_t *dst, const wchar_t *src);
wchar_t *wcsncat(wchar_t *dst, const wchar_t *src, size_t n);
int wcscmp(const wchar_t *a, const wchar_t *b);
int wcsncmp(const wchar_t *a, const wchar_t *b, size_t n);
wchar_t *wcschr(const wchar_t *s, wchar_t c);
wchar_t *wcsrchr(const wchar_t *s, wchar_t c);
size_t wcsspn(const wchar_t *s, const wchar_t *set);
size_t wcscspn(const wchar_t *s, const wchar_t *set);
wchar_t *wcspbrk(const wchar_t *s, const wchar_t *set);
wchar_t *wcsstr(const wchar_t *s, const wchar_t *find);
wchar_t *wcstok(wchar_t *s, const wchar_t *delim, wchar_t **save);
wchar_t *wcsdup(const wchar_t *s);
wchar_t *wmemchr(const wchar_t *s, wchar_t c, size_t n);
int wmemcmp(const wchar_t *a, const wchar_t *b, size_t n);
wchar_t *wmemcpy(wchar_t *dst, const wchar_t *src, size_t n);
wchar_t *wmemmove(wchar_t *dst, const wchar_t *src, size_t n);
wchar_t *wmemset(wchar_t *dst, wchar_t c, size_t n);

/* character-set id of a multibyte or a wide character; -1 if invalid */
int _csid(const char *s);
int _wcsid(wchar_t wc);

/* ---- POSIX and C99: audit ------------------------------------------------ */
/* wide-character streams (also in stdio.h) */
wint_t fgetwc(struct _FCB *stream);
wchar_t *fgetws(wchar_t *s, int n, struct _FCB *stream);
wint_t fputwc(wint_t wc, struct _FCB *stream);
int fputws(const wchar_t *s, struct _FCB *stream);
wint_t getwc(struct _FCB *stream);
wint_t getwchar(void);
wint_t putwc(wint_t wc, struct _FCB *stream);
wint_t putwchar(wint_t wc);
wint_t ungetwc(wint_t wc, struct _FCB *stream);
/* Streams take byte and wide calls alike and have no orientation: 0. */
int fwide(struct _FCB *stream, int mode);
/* collation of wide strings, in the current locale's order */
int wcscoll(const wchar_t *a, const wchar_t *b);
size_t wcsxfrm(wchar_t *dst, const wchar_t *src, size_t n);
_ZEP_END
#endif
