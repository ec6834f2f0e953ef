// The multibyte and wide-character conversions: each calls the method of
// the current character map.  The restartable ones pass the calling
// thread's errno, which the map sets to EILSEQ for an invalid or
// incomplete sequence.
#include "locale/objects.h"
#include "runtime/guard.h"

#include <stdlib.h>
#include <errno.h>
#include <wchar.h>

namespace {

static_assert(sizeof(int32_t) == sizeof(int));

int *thread_errno() { return reinterpret_cast<int *>(&_CrtGetLocalData()->err); }

}  // namespace

extern "C" {

/* mblen */
int mblen(const char *s, size_t n) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->mblen(cm, s, n);
}

/* mbtowc */
int mbtowc(wchar_t *pwc, const char *s, size_t n) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->mbtowc(cm, pwc, s, n);
}

/* mbstowcs */
size_t mbstowcs(wchar_t *dst, const char *src, size_t n) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->mbstowcs(cm, dst, src, n);
}

/* mbrlen */
size_t mbrlen(const char *s, size_t n, mbstate_t *ps) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->mbrlen(cm, thread_errno(), s, n, ps);
}

/* mbrtowc */
size_t mbrtowc(wchar_t *pwc, const char *s, size_t n, mbstate_t *ps) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->mbrtowc(cm, thread_errno(), pwc, s, n, ps);
}

/* mbsrtowcs */
size_t mbsrtowcs(wchar_t *dst, const char **src, size_t n, mbstate_t *ps) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->mbsrtowcs(cm, thread_errno(), dst, src, n, ps);
}

/* mbsinit */
int mbsinit(const mbstate_t *ps) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->mbsinit(cm, ps);
}

/* wctomb */
int wctomb(char *s, wchar_t wc) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->wctomb(cm, s, wc);
}

/* wcstombs */
size_t wcstombs(char *dst, const wchar_t *src, size_t n) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->wcstombs(cm, dst, src, n);
}

/* btowc */
wint_t btowc(int c) {
    CrtGuard guard;
    if (c == -1) return WEOF;
    char b = char(c);
    wchar_t wc;
    CharmapCategory *cm = CurrentCharmap;
    // A byte that is only the start of a character has no wide value alone.
    return cm->mbtowc(cm, &wc, &b, 1) == 1 ? wint_t(wc) : WEOF;
}

/* wcrtomb */
size_t wcrtomb(char *s, wchar_t wc, mbstate_t *ps) {
    CrtGuard guard;
    char scratch[8];
    if (!s) {  // back to the initial state: the map has no shift states
        s = scratch;
        wc = 0;
    }
    if (ps) *ps = 0;
    CharmapCategory *cm = CurrentCharmap;
    int n = cm->wctomb(cm, s, wc);
    if (n < 0) {
        _CrtGetLocalData()->err = EILSEQ;
        return size_t(-1);
    }
    return size_t(n == 0 ? 1 : n);
}

/* wcsrtombs */
size_t wcsrtombs(char *dst, const wchar_t **src, size_t n, mbstate_t *ps) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->wcsrtombs(cm, thread_errno(), dst, src, n, ps);
}

/* wctob */
int wctob(wint_t c) { return c >= 256 ? -1 : int(c); }

/* _csid */
int _csid(const char *s) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->csid(cm, s);
}

/* _wcsid */
int _wcsid(wchar_t wc) {
    CrtGuard guard;
    CharmapCategory *cm = CurrentCharmap;
    return cm->wcsid(cm, wc);
}

// ---- for the library's wide-character streams and formatting ---------------

int _crt_wctomb(char *s, wchar_t wc) {
    CharmapCategory *cm = CurrentCharmap;
    return cm->wctomb(cm, s, wc);
}

size_t _crt_wcstombs(char *dst, const wchar_t *src, size_t n) {
    CharmapCategory *cm = CurrentCharmap;
    return cm->wcstombs(cm, dst, src, n);
}

size_t _crt_wcsrtombs(char *dst, const wchar_t **src, size_t n, mbstate_t *ps) {
    CharmapCategory *cm = CurrentCharmap;
    return cm->wcsrtombs(cm, thread_errno(), dst, src, n, ps);
}

size_t _crt_wcslen(const wchar_t *s) {
    const wchar_t *p = s;
    while (*p) ++p;
    return size_t(p - s);
}

}  // extern "C"
