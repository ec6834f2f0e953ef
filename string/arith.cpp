// Integer utilities: abs, div.  Leaf functions: no critical-section guard
// (see string/vector_kernels.h).
#include <stdlib.h>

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

}  // extern "C"
