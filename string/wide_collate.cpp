// wcscoll and wcsxfrm: wide strings collated in the current locale's order,
// through their multibyte form and strcoll/strxfrm, so the wide order is
// the byte order of the same text.  A string with a wide character that has
// no multibyte form compares by value and sets EILSEQ.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {
// The multibyte form of s in malloc'd memory, or null (errno set).
char *narrow(const wchar_t *s) {
    size_t need = wcstombs(nullptr, s, 0);
    if (need == size_t(-1)) {
        errno = EILSEQ;
        return nullptr;
    }
    char *m = static_cast<char *>(malloc(need + 1));
    if (m) wcstombs(m, s, need + 1);
    return m;
}
}  // namespace

extern "C" {

/* wcscoll */
int wcscoll(const wchar_t *a, const wchar_t *b) {
    char *ma = narrow(a);
    char *mb = ma ? narrow(b) : nullptr;
    int r = ma && mb ? strcoll(ma, mb) : wcscmp(a, b);
    free(ma);
    free(mb);
    return r;
}

/* wcsxfrm */
size_t wcsxfrm(wchar_t *dst, const wchar_t *src, size_t n) {
    char *m = narrow(src);
    if (!m) return size_t(-1);
    size_t len = strxfrm(nullptr, m, 0);
    char *x = len + 1 <= n ? static_cast<char *>(malloc(len + 1)) : nullptr;
    if (x) {
        strxfrm(x, m, len + 1);
        for (size_t i = 0; i <= len; ++i) dst[i] = static_cast<unsigned char>(x[i]);
        free(x);
    }
    free(m);
    return len;
}

}  // extern "C"
