// Integer utilities: abs, div, labs, ldiv, llabs, lldiv, imaxabs, imaxdiv.  Leaf functions: no critical-section guard
// (see string/vector_kernels.h).
#include <stdlib.h>
#include <inttypes.h>

extern "C" {

/* abs */
int abs(int n) {
    // In unsigned arithmetic, so that INT_MIN comes back as it is.
    return n < 0 ? int(0u - unsigned(n)) : n;
}

/* div */
div_t div(int num, int den) {
    div_t r;
    if (den == -1) {
        // INT_MIN / -1 does not fit: the quotient wraps to INT_MIN, remainder 0.
        r.quot = int(0u - unsigned(num));
        r.rem = 0;
        return r;
    }
    r.quot = num / den;
    r.rem = num % den;
    return r;
}

/* labs */
long labs(long n) { return n < 0 ? long(0ul - (unsigned long)(n)) : n; }

/* ldiv */
ldiv_t ldiv(long num, long den) {
    ldiv_t r;
    if (den == -1) {
        r.quot = long(0ul - (unsigned long)(num));
        r.rem = 0;
        return r;
    }
    r.quot = num / den;
    r.rem = num % den;
    return r;
}

/* llabs */
long long llabs(long long n) { return n < 0 ? (long long)(0ull - (unsigned long long)(n)) : n; }

/* lldiv */
lldiv_t lldiv(long long num, long long den) {
    lldiv_t r;
    if (den == -1) {
        r.quot = (long long)(0ull - (unsigned long long)(num));
        r.rem = 0;
        return r;
    }
    r.quot = num / den;
    r.rem = num % den;
    return r;
}

/* imaxabs */
intmax_t imaxabs(intmax_t n) { return llabs(n); }

/* imaxdiv */
imaxdiv_t imaxdiv(intmax_t num, intmax_t den) {
    lldiv_t d = lldiv(num, den);
    imaxdiv_t r;
    r.quot = d.quot;
    r.rem = d.rem;
    return r;
}

}  // extern "C"
