// Integer utilities: abs, div.
#include <stdlib.h>
#include "runtime/guard.h"

extern "C" {

/* abs */
int abs(int n) {
    CrtGuard guard;
    // In unsigned arithmetic, so that INT_MIN comes back as it is.
    return n < 0 ? int(0u - unsigned(n)) : n;
}

/* div */
div_t div(int num, int den) {
    CrtGuard guard;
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
