/* bsearch: binary search of a sorted array.  The library's export list has
 * no bsearch, so programs get it from the start-up archive that zepcc links
 * into every program, like setjmp and longjmp. */
#include <stdlib.h>

/* bsearch */
void *bsearch(const void *key, const void *base, size_t count, size_t size,
              int (*cmp)(const void *, const void *)) {
    const unsigned char *lo = base;
    while (count) {
        const unsigned char *mid = lo + (count / 2) * size;
        int r = cmp(key, mid);
        if (r == 0) return (void *)mid;
        if (r > 0) {
            lo = mid + size;
            count -= count / 2 + 1;
        } else {
            count /= 2;
        }
    }
    return NULL;
}
