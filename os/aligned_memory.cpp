// posix_memalign, aligned_alloc and reallocarray over the default heap.  Every block of
// the heap starts on a 16-byte boundary, so alignments up to 16 are plain
// allocations; a block the heap would have to place on a larger boundary
// cannot be given back with free, so those requests fail with ENOMEM.
#include <errno.h>
#include <stdlib.h>

namespace {
constexpr size_t kHeapAlignment = 16;

bool power_of_two(size_t n) { return n && (n & (n - 1)) == 0; }

// The unlocked core: the block, or null with the error number in *err.
void *allocate_aligned(size_t alignment, size_t size, int *err) {
    if (!power_of_two(alignment)) {
        *err = EINVAL;
        return nullptr;
    }
    if (alignment > kHeapAlignment) {
        *err = ENOMEM;
        return nullptr;
    }
    void *p = malloc(size ? size : 1);
    if (!p) *err = ENOMEM;
    return p;
}
}  // namespace

extern "C" {

/* posix_memalign */
int posix_memalign(void **result, size_t alignment, size_t size) {
    if (alignment % sizeof(void *) != 0) return EINVAL;
    int err = 0;
    void *p = allocate_aligned(alignment, size, &err);
    if (!p) return err;
    *result = p;
    return 0;
}

/* aligned_alloc */
void *aligned_alloc(size_t alignment, size_t size) {
    int err = 0;
    void *p = allocate_aligned(alignment, size, &err);
    if (!p) errno = err;
    return p;
}

/* reallocarray */
void *reallocarray(void *block, size_t count, size_t size) {
    size_t total;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, total);
}

}  // extern "C"
