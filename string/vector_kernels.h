// vector_kernels.h - the vector forms of the hot string and memory
// functions, written once over a vector of kW bytes.
//
// Included inside the namespace of one instruction set, compiled for that
// set, after the namespace has defined:
//   V          a vector of kW chars (16 or 32);  H  a vector of 16 chars
//   mask(V), maskh(H)   the sign bit of every byte as an integer
//   minu(V, V)          the unsigned minimum of every byte
// Loads never reach into a page that holds no byte of the operands: they
// are aligned to the vector size, or checked against the end of the page.
// Every function here is the body of an exported entry point.  Like the
// other leaf string functions they hold no library state and call nothing
// that does, so they run without the critical-section guard: an
// asynchronous signal taken inside one finds nothing half-done, and the
// guard would cost more than the work on short operands.

#define ZS_INLINE inline __attribute__((always_inline))

constexpr size_t kW = sizeof(V);
constexpr uintptr_t kPage = 4096;
constexpr uint32_t kFull = kW == 32 ? 0xFFFFFFFFu : 0xFFFFu;

typedef V VU __attribute__((aligned(1)));
typedef H HU __attribute__((aligned(1)));

ZS_INLINE V load(const void *p) { return *static_cast<const VU *>(p); }
ZS_INLINE V loada(const void *p) { return *static_cast<const V *>(p); }
ZS_INLINE void store(void *p, V v) { *static_cast<VU *>(p) = v; }
ZS_INLINE void storea(void *p, V v) { *static_cast<V *>(p) = v; }
ZS_INLINE H loadh(const void *p) { return *static_cast<const HU *>(p); }
ZS_INLINE void storeh(void *p, H v) { *static_cast<HU *>(p) = v; }
// 8-byte moves through a vector register.
typedef long long Q __attribute__((vector_size(16)));
typedef int Q8 __attribute__((vector_size(8), aligned(1)));
ZS_INLINE Q loadq(const void *p) { return Q{(long long)*static_cast<const Q8 *>(p), 0}; }
ZS_INLINE void storeq(void *p, Q v) { *static_cast<Q8 *>(p) = (Q8)v[0]; }

ZS_INLINE V eq(V a, V b) { return V(a == b); }
ZS_INLINE H eqh(H a, H b) { return H(a == b); }
ZS_INLINE V splat(int c) { return V{} + char(c); }
ZS_INLINE uint32_t zeros(V v) { return mask(eq(v, V{})); }

template <class T>
ZS_INLINE T *align_down(T *p) { return reinterpret_cast<T *>(uintptr_t(p) & ~uintptr_t(kW - 1)); }

// k bytes from p stay inside p's page.
ZS_INLINE bool page_room(const void *p, size_t k) { return (uintptr_t(p) & (kPage - 1)) <= kPage - k; }

ZS_INLINE int byte_order(const unsigned char *a, const unsigned char *b, uint32_t m) {
    unsigned i = __builtin_ctz(m);
    return a[i] < b[i] ? -1 : 1;
}

// ---- copying ---------------------------------------------------------------

// The first and the last 1, 2 or 4 vectors of n bytes, for k * kW <= n <=
// 2 * k * kW.  Every load comes before the first store, so the operands
// may overlap.
ZS_INLINE void copy_ends1(unsigned char *d, const unsigned char *s, size_t n) {
    V a = load(s), b = load(s + n - kW);
    store(d, a);
    store(d + n - kW, b);
}

ZS_INLINE void copy_ends2(unsigned char *d, const unsigned char *s, size_t n) {
    V a0 = load(s), a1 = load(s + kW);
    V b0 = load(s + n - 2 * kW), b1 = load(s + n - kW);
    store(d, a0);
    store(d + kW, a1);
    store(d + n - 2 * kW, b0);
    store(d + n - kW, b1);
}

ZS_INLINE void copy_ends4(unsigned char *d, const unsigned char *s, size_t n) {
    V a0 = load(s), a1 = load(s + kW), a2 = load(s + 2 * kW), a3 = load(s + 3 * kW);
    const unsigned char *t = s + n - 4 * kW;
    V b0 = load(t), b1 = load(t + kW), b2 = load(t + 2 * kW), b3 = load(t + 3 * kW);
    unsigned char *e = d + n - 4 * kW;
    store(d, a0);
    store(d + kW, a1);
    store(d + 2 * kW, a2);
    store(d + 3 * kW, a3);
    store(e, b0);
    store(e + kW, b1);
    store(e + 2 * kW, b2);
    store(e + 3 * kW, b3);
}

// Copies up to 8 vectors; false when n is longer.
ZS_INLINE bool copy_short(unsigned char *d, const unsigned char *s, size_t n) {
    if (n < 8) {
        zs::copy_small(d, s, n);
    } else if (n < 16) {
        Q a = loadq(s), b = loadq(s + n - 8);
        storeq(d, a);
        storeq(d + n - 8, b);
    } else if (kW > 16 && n <= 32) {
        H a = loadh(s), b = loadh(s + n - 16);
        storeh(d, a);
        storeh(d + n - 16, b);
    } else if (n <= 2 * kW) {
        copy_ends1(d, s, n);
    } else if (n <= 4 * kW) {
        copy_ends2(d, s, n);
    } else if (n <= 8 * kW) {
        copy_ends4(d, s, n);
    } else {
        return false;
    }
    return true;
}

// Forward copy of n > 8 vectors with aligned stores.  The first vector
// and the last four are loaded before the loop and stored after it, so a
// destination below an overlapping source comes out right.
ZS_INLINE void copy_forward(unsigned char *d, const unsigned char *s, size_t n) {
    V head = load(s);
    const unsigned char *st = s + n - 4 * kW;
    V t0 = load(st), t1 = load(st + kW), t2 = load(st + 2 * kW), t3 = load(st + 3 * kW);
    size_t skew = kW - (uintptr_t(d) & (kW - 1));
    unsigned char *dp = d + skew;
    const unsigned char *sp = s + skew;
    unsigned char *dt = d + n - 4 * kW;
    for (; dp < dt; dp += 4 * kW, sp += 4 * kW) {
        V x0 = load(sp), x1 = load(sp + kW), x2 = load(sp + 2 * kW), x3 = load(sp + 3 * kW);
        storea(dp, x0);
        storea(dp + kW, x1);
        storea(dp + 2 * kW, x2);
        storea(dp + 3 * kW, x3);
    }
    store(dt, t0);
    store(dt + kW, t1);
    store(dt + 2 * kW, t2);
    store(dt + 3 * kW, t3);
    store(d, head);
}

// Backward copy of n > 8 vectors, for a destination above an overlapping
// source: the mirror image of copy_forward.
ZS_INLINE void copy_backward(unsigned char *d, const unsigned char *s, size_t n) {
    V tail = load(s + n - kW);
    V h0 = load(s), h1 = load(s + kW), h2 = load(s + 2 * kW), h3 = load(s + 3 * kW);
    size_t skew = uintptr_t(d + n) & (kW - 1);
    unsigned char *dp = d + n - skew;
    const unsigned char *sp = s + n - skew;
    for (; dp > d + 4 * kW; dp -= 4 * kW, sp -= 4 * kW) {
        V x3 = load(sp - kW), x2 = load(sp - 2 * kW), x1 = load(sp - 3 * kW), x0 = load(sp - 4 * kW);
        storea(dp - kW, x3);
        storea(dp - 2 * kW, x2);
        storea(dp - 3 * kW, x1);
        storea(dp - 4 * kW, x0);
    }
    store(d, h0);
    store(d + kW, h1);
    store(d + 2 * kW, h2);
    store(d + 3 * kW, h3);
    store(d + n - kW, tail);
}

// Copies of at least kFarMin bytes stream from beyond the first-level
// cache: 16-byte moves, with the source and destination lines asked for
// ahead of use.  Separate areas only: the tail is read after the loop's
// stores.
constexpr size_t kFarMin = 65536;

ZS_INLINE void copy_forward_far(unsigned char *d, const unsigned char *s, size_t n) {
    H head = loadh(s);
    unsigned char *dp = d + 16 - (uintptr_t(d) & 15);
    const unsigned char *sp = s + (dp - d);
    unsigned char *dt = d + n - 128;
    for (; dp < dt; dp += 128, sp += 128) {
        __builtin_prefetch(sp + 448);
        __builtin_prefetch(sp + 640);
        __builtin_prefetch(dp + 448);
        H x0 = loadh(sp), x1 = loadh(sp + 16), x2 = loadh(sp + 32), x3 = loadh(sp + 48);
        H x4 = loadh(sp + 64), x5 = loadh(sp + 80), x6 = loadh(sp + 96), x7 = loadh(sp + 112);
        storeh(dp, x0);
        storeh(dp + 16, x1);
        storeh(dp + 32, x2);
        storeh(dp + 48, x3);
        storeh(dp + 64, x4);
        storeh(dp + 80, x5);
        storeh(dp + 96, x6);
        storeh(dp + 112, x7);
    }
    for (const unsigned char *st = s + n - 128; dt < d + n; dt += 16, st += 16) storeh(dt, loadh(st));
    storeh(d, head);
}

// Long copies between separate areas go to the processor's string move
// where it is fast.
constexpr size_t kRepMoveMin = 4096;

ZS_INLINE void rep_move(unsigned char *d, const unsigned char *s, size_t n) {
    __asm__ volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
}

ZS_INLINE bool fast_string_ops() { return zs::cpu_features() & zs::kCpuErms; }

ZS_INLINE bool separate(const unsigned char *d, const unsigned char *s, size_t n) {
    return uintptr_t(d - s) >= n && uintptr_t(s - d) >= n;
}

// The long cases live apart and are reached by tail calls, so that the
// short ones need no stack frame.
__attribute__((noinline)) void *copy_long_forward(unsigned char *d, const unsigned char *s, size_t n) {
    if (n >= kFarMin && separate(d, s, n)) copy_forward_far(d, s, n);
    else if (n >= kRepMoveMin && fast_string_ops() && separate(d, s, n)) rep_move(d, s, n);
    else copy_forward(d, s, n);
    return d;
}

__attribute__((noinline)) void *copy_long(unsigned char *d, const unsigned char *s, size_t n) {
    if (uintptr_t(d - s) >= n) return copy_long_forward(d, s, n);
    copy_backward(d, s, n);
    return d;
}

/* memcpy */
void *memcpy(void *dst, const void *src, size_t n) {
    auto *d = static_cast<unsigned char *>(dst);
    auto *s = static_cast<const unsigned char *>(src);
    if (!copy_short(d, s, n)) return copy_long_forward(d, s, n);
    return dst;
}

/* memmove */
void *memmove(void *dst, const void *src, size_t n) {
    auto *d = static_cast<unsigned char *>(dst);
    auto *s = static_cast<const unsigned char *>(src);
    if (!copy_short(d, s, n)) return copy_long(d, s, n);
    return dst;
}

// ---- filling ---------------------------------------------------------------

// The first and the last k vectors of n bytes, k * kW <= n <= 2 * k * kW.
ZS_INLINE void fill_ends(unsigned char *d, V v, size_t n, size_t k) {
    store(d, v);
    store(d + n - kW, v);
    if (k < 2) return;
    store(d + kW, v);
    store(d + n - 2 * kW, v);
    if (k < 4) return;
    store(d + 2 * kW, v);
    store(d + 3 * kW, v);
    store(d + n - 4 * kW, v);
    store(d + n - 3 * kW, v);
}

constexpr size_t kRepFillMin = 4096;

__attribute__((noinline)) void *fill_long(unsigned char *d, int c, size_t n) {
    if (n >= kRepFillMin && fast_string_ops()) {
        unsigned char *p = d;
        __asm__ volatile("rep stosb" : "+D"(p), "+c"(n) : "a"(c) : "memory");
        return d;
    }
    V v = splat(c);
    store(d, v);
    unsigned char *dp = align_down(d) + kW;
    unsigned char *dt = d + n - 4 * kW;
    for (; dp < dt; dp += 4 * kW) {
        storea(dp, v);
        storea(dp + kW, v);
        storea(dp + 2 * kW, v);
        storea(dp + 3 * kW, v);
    }
    for (int i = 0; i < 4; ++i) store(dt + i * kW, v);
    return d;
}

/* memset */
void *memset(void *dst, int c, size_t n) {
    auto *d = static_cast<unsigned char *>(dst);
    if (n < 16) {
        zs::fill_small(d, uint8_t(c) * zs::kOnes, n);
        return dst;
    }
    V v = splat(c);
    if (kW > 16 && n <= 32) {
        H h = H{} + char(c);
        storeh(d, h);
        storeh(d + n - 16, h);
    } else if (n <= 2 * kW) {
        fill_ends(d, v, n, 1);
    } else if (n <= 4 * kW) {
        fill_ends(d, v, n, 2);
    } else if (n <= 8 * kW) {
        fill_ends(d, v, n, 4);
    } else {
        return fill_long(d, c, n);
    }
    return dst;
}

// ---- comparing and searching memory ---------------------------------------

// Up to 16 bytes, by one masked vector when neither operand ends within
// 16 bytes of a page end.
ZS_INLINE int compare_short(const unsigned char *a, const unsigned char *b, size_t n) {
    if (n == 0) return 0;
    if (page_room(a, 16) && page_room(b, 16)) {
        uint32_t m = ~maskh(eqh(loadh(a), loadh(b))) & ((1u << n) - 1);
        return m ? byte_order(a, b, m) : 0;
    }
    for (; n >= 4; n -= 4, a += 4, b += 4)
        if (int r = zs::compare_words(zs::ld32(a), zs::ld32(b))) return r;
    for (; n; --n, ++a, ++b)
        if (*a != *b) return *a < *b ? -1 : 1;
    return 0;
}

ZS_INLINE int compare_half(const unsigned char *a, const unsigned char *b) {
    uint32_t m = ~maskh(eqh(loadh(a), loadh(b))) & 0xFFFFu;
    return m ? byte_order(a, b, m) : 0;
}

ZS_INLINE int compare_vector(const unsigned char *a, const unsigned char *b) {
    uint32_t m = ~mask(eq(load(a), load(b))) & kFull;
    return m ? byte_order(a, b, m) : 0;
}

// Compares n > 32 bytes, four vectors at a time.
__attribute__((noinline)) int compare_long(const unsigned char *a, const unsigned char *b, size_t n) {
    size_t i = 0;
    for (; i + 4 * kW <= n; i += 4 * kW) {
        V e0 = eq(load(a + i), load(b + i));
        V e1 = eq(load(a + i + kW), load(b + i + kW));
        V e2 = eq(load(a + i + 2 * kW), load(b + i + 2 * kW));
        V e3 = eq(load(a + i + 3 * kW), load(b + i + 3 * kW));
        if (mask(e0 & e1 & e2 & e3) == kFull) continue;
        const unsigned char *x = a + i, *y = b + i;
        uint32_t m = ~mask(e0) & kFull;
        if (!m) x += kW, y += kW, m = ~mask(e1) & kFull;
        if (!m) x += kW, y += kW, m = ~mask(e2) & kFull;
        if (!m) x += kW, y += kW, m = ~mask(e3) & kFull;
        return byte_order(x, y, m);
    }
    for (; i + kW <= n; i += kW)
        if (int r = compare_vector(a + i, b + i)) return r;
    if (i < n) return compare_vector(a + n - kW, b + n - kW);
    return 0;
}

/* memcmp */
int memcmp(const void *pa, const void *pb, size_t n) {
    auto *a = static_cast<const unsigned char *>(pa);
    auto *b = static_cast<const unsigned char *>(pb);
    if (n < 16) return compare_short(a, b, n);
    if (n <= 32) {
        if (int r = compare_half(a, b)) return r;
        return compare_half(a + n - 16, b + n - 16);
    }
    return compare_long(a, b, n);
}

/* memchr */
void *memchr(const void *src, int c, size_t n) {
    if (n == 0) return nullptr;
    auto *s = static_cast<const unsigned char *>(src);
    uintptr_t end = uintptr_t(s) + n;
    if (end < uintptr_t(s)) end = ~uintptr_t(0);
    V cv = splat(c);
    const unsigned char *p = align_down(s);
    uint32_t m = mask(eq(loada(p), cv)) & (kFull << (s - p));
    for (;;) {
        if (m) {
            const unsigned char *q = p + __builtin_ctz(m);
            return uintptr_t(q) < end ? const_cast<unsigned char *>(q) : nullptr;
        }
        p += kW;
        if (uintptr_t(p) >= end) return nullptr;
        m = mask(eq(loada(p), cv));
    }
}

// ---- strings ---------------------------------------------------------------
//
// Each entry point looks at the first aligned vector itself and leaves
// longer strings to a separate function reached by a tail call, so that
// short strings need no stack frame.

// Scans on from the aligned p (past s's first vector) for the first byte
// that hits() marks: one vector at a time up to a 4-vector boundary, then
// four at a time.  Returns the address of that byte.
template <class Hits, class Any>
ZS_INLINE const char *scan_on(const char *p, Hits hits, Any any4) {
    uint32_t m;
    for (; uintptr_t(p) & (4 * kW - 1); p += kW)
        if ((m = hits(loada(p)))) return p + __builtin_ctz(m);
    while (!any4(loada(p), loada(p + kW), loada(p + 2 * kW), loada(p + 3 * kW))) p += 4 * kW;
    for (;; p += kW)
        if ((m = hits(loada(p)))) return p + __builtin_ctz(m);
}

ZS_INLINE uint32_t zero_hits(V v) { return zeros(v); }
ZS_INLINE bool zero_any4(V a, V b, V c, V d) { return zeros(minu(minu(a, b), minu(c, d))) != 0; }

__attribute__((noinline)) size_t strlen_on(const char *s, const char *p) {
    return size_t(scan_on(p, zero_hits, zero_any4) - s);
}

/* strlen */
size_t strlen(const char *s) {
    const char *p = align_down(s);
    if (uint32_t m = zeros(loada(p)) >> (s - p)) return __builtin_ctz(m);
    return strlen_on(s, p + kW);
}

// 0 in every byte that equals c or is 0.
ZS_INLINE V char_stops(V v, V cv) { return minu(v ^ cv, v); }

__attribute__((noinline)) char *strchr_on(const char *p, int c) {
    V cv = splat(c);
    auto hits = [cv](V v) { return zeros(char_stops(v, cv)); };
    auto any4 = [cv](V a, V b, V c, V d) {
        return zeros(minu(minu(char_stops(a, cv), char_stops(b, cv)), minu(char_stops(c, cv), char_stops(d, cv)))) != 0;
    };
    const char *q = scan_on(p, hits, any4);
    return *q == char(c) ? const_cast<char *>(q) : nullptr;
}

/* strchr */
char *strchr(const char *s, int c) {
    const char *p = align_down(s);
    V v = loada(p);
    unsigned skip = unsigned(s - p);
    uint32_t hit = mask(eq(v, splat(c))) >> skip, end = zeros(v) >> skip;
    if (uint32_t m = hit | end) return hit & m & (0u - m) ? const_cast<char *>(s) + __builtin_ctz(m) : nullptr;
    return strchr_on(p + kW, c);
}

// 0 in every byte where a and b differ or a ends.
ZS_INLINE V str_stops(V a, V b) { return minu(a, eq(a, b)); }

// The difference of the bytes at the first position m marks.
ZS_INLINE int str_diff(const unsigned char *a, const unsigned char *b, uint32_t m) {
    unsigned i = __builtin_ctz(m);
    return int(a[i]) - int(b[i]);
}

// Compares on from a and b; the kW bytes before them are equal and
// readable.
__attribute__((noinline)) int strcmp_on(const unsigned char *a, const unsigned char *b) {
    for (;;) {
        if (page_room(a, 4 * kW) && page_room(b, 4 * kW)) {
            V s0 = str_stops(load(a), load(b));
            V s1 = str_stops(load(a + kW), load(b + kW));
            V s2 = str_stops(load(a + 2 * kW), load(b + 2 * kW));
            V s3 = str_stops(load(a + 3 * kW), load(b + 3 * kW));
            if (!zeros(minu(minu(s0, s1), minu(s2, s3)))) {
                a += 4 * kW;
                b += 4 * kW;
                continue;
            }
            uint32_t m = zeros(s0);
            if (!m) a += kW, b += kW, m = zeros(s1);
            if (!m) a += kW, b += kW, m = zeros(s2);
            if (!m) a += kW, b += kW, m = zeros(s3);
            return str_diff(a, b, m);
        }
        // Near the end of a page: step up to the nearer page end.  The
        // vectors that end there start at most kW bytes back.
        size_t left_a = kPage - (uintptr_t(a) & (kPage - 1));
        size_t left_b = kPage - (uintptr_t(b) & (kPage - 1));
        size_t k = left_a < left_b ? left_a : left_b;
        if (k > kW) k = kW;
        V s0 = str_stops(load(a + k - kW), load(b + k - kW));
        if (uint32_t m = zeros(s0) >> (kW - k)) return str_diff(a, b, m);
        a += k;
        b += k;
    }
}

// The first kW bytes one at a time, for strings that start near a page
// end.
__attribute__((noinline)) int strcmp_start(const unsigned char *a, const unsigned char *b) {
    for (size_t k = 0; k < kW; ++k)
        if (a[k] != b[k] || !a[k]) return int(a[k]) - int(b[k]);
    return strcmp_on(a + kW, b + kW);
}

/* strcmp */
int strcmp(const char *sa, const char *sb) {
    auto *a = reinterpret_cast<const unsigned char *>(sa);
    auto *b = reinterpret_cast<const unsigned char *>(sb);
    // A page boundary inside the first kW bytes of either string flips bit
    // 12 of its address plus kW - 1.
    if ((((uintptr_t(a) + kW - 1) ^ uintptr_t(a)) | ((uintptr_t(b) + kW - 1) ^ uintptr_t(b))) & kPage)
        return strcmp_start(a, b);
    if (uint32_t m = zeros(str_stops(load(a), load(b)))) return str_diff(a, b, m);
    return strcmp_on(a + kW, b + kW);
}

#undef ZS_INLINE
