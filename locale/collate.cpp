// Collation: strcoll and strxfrm through the current collation object, and
// the C locale's methods (byte order; the transformed string is the string).
#include "locale/objects.h"

#include <string.h>
#include "runtime/guard.h"

/* _builtin_strcoll: the C locale's comparison */
int _builtin_strcoll(CollateCategory *, const char *s1, const char *s2, int *) {
    if (s1 == s2) return 0;
    const unsigned char *a = reinterpret_cast<const unsigned char *>(s1);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(s2);
    while (*a && *a == *b) ++a, ++b;
    return int(*a) - int(*b);
}

/* _builtin_strxfrm: the C locale's transformation */
size_t _builtin_strxfrm(CollateCategory *, char *dst, const char *src, size_t n, int *) {
    size_t len = strlen(src);
    if (dst && n > 0) {
        size_t copy = len < n - 1 ? len : n - 1;
        memcpy(dst, src, copy);
        memset(dst + copy, 0, n - copy);
    }
    return len;
}

extern "C" {

/* strcoll */
int strcoll(const char *s1, const char *s2) {
    CrtGuard guard;
    CollateCategory *co = CurrentCollate;
    return co->strcoll(co, s1, s2, &_crt_local_data()->err);
}

/* strxfrm */
size_t strxfrm(char *dst, const char *src, size_t n) {
    CrtGuard guard;
    CollateCategory *co = CurrentCollate;
    return co->strxfrm(co, dst, src, n, &_crt_local_data()->err);
}

}  // extern "C"
