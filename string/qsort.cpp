// qsort: quicksort with a pseudo-random pivot, a hole-moving partition, an
// explicit stack of pending ranges, and insertion sort for ranges of at
// most 8 elements.  Elements of 1, 2, 4, 8 and 16 bytes have their own
// inline moves; other sizes move by byte count.
#include <stdlib.h>
#include <string.h>
#include "runtime/crt.h"
#include "runtime/guard.h"

namespace {

typedef int Compare(const void *, const void *);

constexpr size_t kStackBufferMax = 256;   // larger elements buffer in the heap
constexpr size_t kInsertionMax = 8;       // elements
constexpr uint32_t kPivotSeed = 384;      // the first pivot is the middle element

// Moves of an element of N bytes, N known at compile time.
template <size_t N>
struct FixedMover {
    size_t size() const { return N; }
    void move(unsigned char *d, const unsigned char *s) const { __builtin_memcpy(d, s, N); }
    // [from, to) up by one element, from the top down.
    void shift_up(unsigned char *from, unsigned char *to) const {
        for (unsigned char *q = to; q > from; q -= N) move(q, q - N);
    }
};

struct BlockMover {
    size_t n;
    size_t size() const { return n; }
    void move(unsigned char *d, const unsigned char *s) const { memcpy(d, s, n); }
    void shift_up(unsigned char *from, unsigned char *to) const { memmove(from + n, from, size_t(to - from)); }
};

// Insertion sort of the elements lo..hi (inclusive), through buf.
template <class M>
__attribute__((noinline)) void insertion_sort(unsigned char *lo, unsigned char *hi, M m, Compare *cmp, unsigned char *buf) {
    const size_t size = m.size();
    for (unsigned char *p = lo + size; p <= hi; p += size) {
        if (cmp(p - size, p) <= 0) continue;
        unsigned char *at = p - size;
        while (at > lo && cmp(at - size, p) > 0) at -= size;
        m.move(buf, p);
        m.shift_up(at, p);
        m.move(at, buf);
    }
}

// Partitions lo..hi around a pivot taken into buf; returns the pivot's
// final slot.
template <class M>
__attribute__((noinline)) unsigned char *partition(unsigned char *lo, unsigned char *hi, M m, Compare *cmp, unsigned char *pivot, uint32_t r) {
    const size_t size = m.size();
    uint32_t index = uint32_t(uint32_t((hi - lo) / size) * r) / 7875;
    unsigned char *p = lo + size_t(index) * size;
    m.move(pivot, p);
    m.move(p, lo);
    unsigned char *l = lo, *h = hi;   // the hole is at l
    for (;;) {
        while (h > l && cmp(pivot, h) < 0) h -= size;
        if (h == l) break;
        m.move(l, h);                 // the hole moves to h
        l += size;
        while (l < h && cmp(pivot, l) > 0) l += size;
        if (l == h) break;
        m.move(h, l);                 // the hole moves to l
        h -= size;
    }
    m.move(l, pivot);
    return l;
}

struct Range {
    unsigned char *lo, *hi;
};

template <class M>
void sort(unsigned char *base, size_t count, M m, Compare *cmp, unsigned char *buf) {
    const size_t size = m.size();
    Range stack[32];
    int depth = 0;
    unsigned char *lo = base, *hi = base + (count - 1) * size;
    uint32_t r = kPivotSeed;
    for (;;) {
        if (size_t(hi - lo) < kInsertionMax * size) {
            insertion_sort(lo, hi, m, cmp, buf);
            if (depth == 0) return;
            --depth;
            lo = stack[depth].lo;
            hi = stack[depth].hi;
            continue;
        }
        r = (211 * r + 1663) % 7875;
        unsigned char *d = partition(lo, hi, m, cmp, buf, r);
        bool left = size_t(d - lo) >= 2 * size, right = size_t(hi - d) >= 2 * size;
        if (left && right) {
            // The larger side waits on the stack; the smaller goes on.
            if (d - lo > hi - d) {
                stack[depth++] = {lo, d - size};
                lo = d + size;
            } else {
                stack[depth++] = {d + size, hi};
                hi = d - size;
            }
        } else if (left) {
            hi = d - size;
        } else if (right) {
            lo = d + size;
        } else {
            if (depth == 0) return;
            --depth;
            lo = stack[depth].lo;
            hi = stack[depth].hi;
        }
    }
}

void sort_by_size(unsigned char *base, size_t count, size_t size, Compare *cmp, unsigned char *buf) {
    switch (size) {
    case 1: return sort(base, count, FixedMover<1>(), cmp, buf);
    case 2: return sort(base, count, FixedMover<2>(), cmp, buf);
    case 4: return sort(base, count, FixedMover<4>(), cmp, buf);
    case 8: return sort(base, count, FixedMover<8>(), cmp, buf);
    case 16: return sort(base, count, FixedMover<16>(), cmp, buf);
    default: return sort(base, count, BlockMover{size}, cmp, buf);
    }
}

}  // namespace

extern "C" {

/* qsort */
void qsort(void *base, size_t count, size_t size, Compare *cmp) {
    CrtGuard guard;
    if (count <= 1 || size == 0) return;
    alignas(4) unsigned char local[kStackBufferMax];
    unsigned char *buf = local;
    if (size > kStackBufferMax) {
        buf = static_cast<unsigned char *>(malloc(size));
        if (!buf) {
            _crt_set_errno(13);
            return;
        }
    }
    sort_by_size(static_cast<unsigned char *>(base), count, size, cmp, buf);
    if (buf != local) free(buf);
}

}  // extern "C"
