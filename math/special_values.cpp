// The exported floating-point special values and marker words.
#include <math.h>
#include <stdint.h>

namespace {

struct Extended {        // 80-bit extended layout, padded to 12 bytes
    uint64_t significand;
    uint16_t sign_exponent;
    uint16_t pad;
};
static_assert(sizeof(Extended) == sizeof(long double));

constexpr long double extended(uint16_t sign_exponent, uint64_t significand) {
    return __builtin_bit_cast(long double, Extended{significand, sign_exponent, 0});
}

}  // namespace

extern "C" {

/* _infinity */
const double _infinity = __builtin_bit_cast(double, 0x7FF0000000000000ull);
/* _dposqnan */
const double _dposqnan = __builtin_bit_cast(double, 0x7FF8000000000000ull);
/* _fposqnan */
const float _fposqnan = __builtin_bit_cast(float, 0x7FC00000u);
/* _fposinfi */
const float _fposinfi = __builtin_bit_cast(float, 0x7F800000u);
/* _LHUGE_VAL */
const long double _LHUGE_VAL = extended(0x7FFF, 0x8000000000000000ull);
/* _ldposqnan */
const long double _ldposqnan = extended(0x7FFF, 0xC000000000000000ull);
/* _ldposinfi */
const long double _ldposinfi = extended(0x7FFF, 0x8000000000000000ull);

/* __fac: a double exchanged with 16-bit code; the library leaves it alone. */
double __fac;
/* _fltused */
int _fltused = 1;

}  // extern "C"
