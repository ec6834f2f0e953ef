// Case-insensitive comparison and case conversion in place: stricmp,
// strcmpi, strnicmp, memicmp, strupr, strlwr.  Comparisons fold both bytes
// through the current locale's lower-case table and return the difference
// of the folded values.
#include <string.h>
#include "runtime/guard.h"
#include "string/case_map.h"

namespace {

// Compares at most n bytes; a zero byte in a ends the comparison when
// stop_at_zero is set.
int fold_compare(const void *pa, const void *pb, size_t n, bool stop_at_zero) {
    auto *a = static_cast<const unsigned char *>(pa);
    auto *b = static_cast<const unsigned char *>(pb);
    for (; n; --n, ++a, ++b) {
        int x = zs::lower_of(*a), y = zs::lower_of(*b);
        if (x != y) return x - y;
        if (stop_at_zero && !*a) break;
    }
    return 0;
}

char *map_in_place(char *s, int (*map)(unsigned char)) {
    for (char *p = s;; ++p) {
        unsigned char c = *p;
        *p = char(map(c));
        if (!c) return s;
    }
}

}  // namespace

extern "C" {

/* stricmp */
int stricmp(const char *a, const char *b) {
    CrtGuard guard;
    return fold_compare(a, b, ~size_t(0), true);
}

/* strcmpi */
int strcmpi(const char *a, const char *b) {
    CrtGuard guard;
    return fold_compare(a, b, ~size_t(0), true);
}

/* strnicmp */
int strnicmp(const char *a, const char *b, size_t n) {
    CrtGuard guard;
    return fold_compare(a, b, n, true);
}

/* memicmp */
int memicmp(const void *a, const void *b, unsigned int n) {
    CrtGuard guard;
    return fold_compare(a, b, n, false);
}

/* strupr */
char *strupr(char *s) {
    CrtGuard guard;
    return map_in_place(s, zs::upper_of);
}

/* strlwr */
char *strlwr(char *s) {
    CrtGuard guard;
    return map_in_place(s, zs::lower_of);
}

}  // extern "C"
