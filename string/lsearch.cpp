// Searching arrays: _lfind and _lsearch (linear, with optional insertion)
// (bsearch lives in the program-side archive, start/bsearch.c).
#include <stdlib.h>
#include <string.h>
#include "runtime/guard.h"

namespace {

// Searches an array from the front, calling cmp with the key first and an element second, until
// one gives 0. Both entry points hold the guard throughout, the cmp calls included. On a miss
// _lfind gives null, while _lsearch appends the key.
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
    // The caller's array needs room for this element: with 3 elements of 4 bytes it lands at byte
    // 12, and the count becomes 4.
    memcpy(slot, key, size);
    ++*count;
    return slot;
}

}  // extern "C"
