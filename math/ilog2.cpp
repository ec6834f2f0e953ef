// The integer base-2 logarithm: _ilog2.
#include <math.h>

extern "C" {

/* _ilog2 */
int _ilog2(unsigned int n) {
    if (n == 0) return 0;
    int r;
    __asm__("bsr %1, %0" : "=r"(r) : "rm"(n));
    return r;
}

}  // extern "C"
