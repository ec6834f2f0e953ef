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

/* character-set id of a multibyte or a wide character; -1 if invalid */
int _csid(const char *s);
int _wcsid(wchar_t wc);
_ZEP_END
#endif
