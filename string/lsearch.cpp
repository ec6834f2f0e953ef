// Searching arrays: _lfind and _lsearch (linear, with optional insertion)
// and bsearch.
#include <stdlib.h>
#include <string.h>
#include "runtime/guard.h"

namespace {

typedef int Compare(const void *, const void *);

const unsigned char *find(const void *key, const void *base, unsigned int count, unsigned int size, Compare *cmp) {
    auto *e = static_cast<const unsigned char *>(base);
    for (unsigned int i = 0; i < count; ++i, e += size)
        if (cmp(key, e) == 0) return e;
    return nullptr;
}

}  // namespace

extern "C" {

/* _lfind */
void *_lfind(const void *key, const void *base, unsigned int *count, unsigned int size, Compare *cmp) {
    CrtGuard guard;
    return const_cast<unsigned char *>(find(key, base, *count, size, cmp));
}

/* _lsearch */
void *_lsearch(const void *key, void *base, unsigned int *count, unsigned int size, Compare *cmp) {
    CrtGuard guard;
    if (const unsigned char *hit = find(key, base, *count, size, cmp)) return const_cast<unsigned char *>(hit);
    void *slot = static_cast<unsigned char *>(base) + size_t(*count) * size;
    memcpy(slot, key, size);
    ++*count;
    return slot;
}

/* bsearch */
void *bsearch(const void *key, const void *base, size_t count, size_t size, Compare *cmp) {
    CrtGuard guard;
    auto *lo = static_cast<const unsigned char *>(base);
    while (count) {
        const unsigned char *mid = lo + (count / 2) * size;
        int r = cmp(key, mid);
        if (r == 0) return const_cast<unsigned char *>(mid);
        if (r > 0) {
            lo = mid + size;
            count -= count / 2 + 1;
        } else {
            count /= 2;
        }
    }
    return nullptr;
}

}  // extern "C"
