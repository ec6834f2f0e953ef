// The math error path: _math_error_path (a fault inside a marked routine),
// the entries of routines that detect an error themselves, the Bessel
// report, and the library's own _matherr.
#include <errno.h>
#include <math.h>
#include "math/fpcontrol.h"
#include "math/math_error.h"
#include "runtime/crt.h"
#include "runtime/exceptions.h"

// Produces the final value and errno for a floating-point math error, whether a routine detected
// it itself or a fault interrupted it. Both entries feed resolve, which classifies the error,
// fills a matherr record and offers it to the installed hook or, without one, to _matherr. A
// nonzero answer makes the record's retval the result; zero selects the per-routine default and
// its errno. The control word is carried through, so the handler runs under the failing routine's
// word and any change it makes survives. The Bessel report follows the same offer but takes its
// default from the caller.
extern void *_crt_matherr_hook;

namespace {

constexpr uint32_t kRoutineCount = 31;

// Indexed by routine number in step with kSecond, so an entry added to one needs its partner in
// the other.
const char *const kNames[kRoutineCount] = {
    "log", "log10", "", "exp", "", "pow", "asin", "acos", "atan", "atan2", "sin", "cos", "tan", "",
    "sinh", "cosh", "tanh", "", "sqrt", "erf", "erfc", "", "gamma", "fabs", "fmod", "ceil", "floor",
    "frexp", "ldexp", "modf", "hypot"};

// What the second argument slot holds. Only kDouble values take part in the NaN checks and
// defaults; for the pointer kinds the slot contains an address.
enum SecondKind : uint8_t { kNone, kDouble, kIntPointer, kInt, kDoublePointer };
const uint8_t kSecond[kRoutineCount] = {
    kNone, kNone, kNone, kNone, kDouble, kDouble, kNone, kNone, kNone, kDouble, kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kDouble, kNone, kNone,
    kIntPointer, kInt, kDoublePointer, kDouble};

uint8_t second_kind(uint32_t routine) { return routine < kRoutineCount ? kSecond[routine] : uint8_t(kNone); }
const char *routine_name(uint32_t routine) { return routine < kRoutineCount ? kNames[routine] : ""; }

uint64_t bits(double v) { return __builtin_bit_cast(uint64_t, v); }
bool is_nan(double v) { return (bits(v) & 0x7FFFFFFFFFFFFFFFull) > kDblPosInfBits; }
bool is_snan(double v) { return is_nan(v) && !(bits(v) & 0x0008000000000000ull); }
double quiet(double v) { return __builtin_bit_cast(double, bits(v) | 0x0008000000000000ull); }
bool is_inf(double v) { return (bits(v) & 0x7FFFFFFFFFFFFFFFull) == kDblPosInfBits; }
// A NaN with its sign bit set also counts as negative here, so the defaults deal with NaNs before
// asking.
bool negative(double v) { return (bits(v) >> 63) && v != 0.0; }   // "x < 0": sign set, not zero
int biased_exponent(double v) { return int(bits(v) >> 52) & 0x7FF; }
// A finite integral value (infinities and NaNs are not).
bool is_integer(double v) {
    int e = biased_exponent(v);
    if (e == 0x7FF) return false;
    // 1075 is the bias 1023 plus 52 fraction bits: from there on no bit has a weight below one.
    if (e >= 1075) return true;
    if (e < 1023) return v == 0.0;
    // The low 1075 - e bits are the fractional ones. For 2.5, e is 1024 and bit 50 of the low 51
    // is set, so it is not integral; for 3.0 they are all clear.
    return (bits(v) & ((1ull << (1075 - e)) - 1)) == 0;
}
bool is_odd(double v) {
    int e = biased_exponent(v);
    // Above 1075 the lowest significand bit weighs at least 2, so such a value is even.
    if (!is_integer(v) || e < 1023 || e > 1075) return false;
    uint64_t significand = (bits(v) & 0x000FFFFFFFFFFFFFull) | (1ull << 52);
    // Shifts the units bit down to bit 0: 3.0 has e = 1024, and its significand shifted by 51 is
    // binary 11, hence odd.
    return (significand >> (1075 - e)) & 1;
}

template <class T> T *read_pointer(const void *slot) {
    T *p;
    __builtin_memcpy(&p, slot, sizeof p);
    return p;
}

constexpr double kPosInf = __builtin_bit_cast(double, kDblPosInfBits);
constexpr double kPosQNaN = __builtin_bit_cast(double, kDblPosQNaNBits);

double read_double(const void *p) {
    double v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// Chooses only the type shown to the matherr routine; default_result decides value and errno
// separately. A recognised kind wins over the routine, whose arguments are consulted only when the
// kind says nothing.
int classify(uint32_t routine, uint32_t kind, double x, double y) {
    switch (kind) {
    case 2005: case 2006: case 2014: return kMathDomain;
    case kKindTotalLoss: return kMathTotalLoss;
    case kKindUnderflow: return kMathUnderflow;
    case kKindOverflow: return kMathOverflow;
    }
    switch (routine) {
    case 0: case 1: return x == 0.0 ? kMathSingularity : kMathDomain;
    case kRoutinePow:
        if (x == 0.0 && (y == 0.0 || y < 0.0)) return kMathDomain;
        return x < 0.0 && is_integer(y) ? kMathDomain : kMathOther;
    case 6: case 7: case 9: case kRoutineSqrt: case kRoutineFmod: case kRoutineCeil: case 26:
    case kRoutineFrexp: case kRoutineModf:
        return kMathDomain;
    case kRoutineGamma: return x < 0.0 ? kMathDomain : kMathOther;
    default: return kMathOther;
    }
}

struct Outcome {
    double result;
    int err;   // 0: errno stays
};

// pow's default when y is finite.
Outcome pow_finite(uint32_t kind, double x, double y) {
    if (y == 0.0) return (x == 0.0 || is_inf(x)) ? Outcome{0.0, EDOM} : Outcome{1.0, 0};
    if (y == 1.0) return {x, 0};
    if (x == 0.0) return y > 0.0 ? Outcome{0.0, 0} : Outcome{0.0, EDOM};
    // The sign a negative base gives with an integral exponent.
    double sign = negative(x) && is_odd(y) ? -1.0 : 1.0;
    // The sign matters for odd exponents: (-inf)^3 gives -inf with ERANGE, (-inf)^2 gives +inf,
    // and (-inf)^-3 gives -0.0 with errno untouched.
    if (is_inf(x)) return y > 0.0 ? Outcome{sign * kPosInf, ERANGE} : Outcome{sign * 0.0, 0};
    if (negative(x) && !is_integer(y)) return {0.0, EDOM};
    if (negative(x) && y < 0.0 && y < -2147483647.0 && kind != kKindUnderflow && kind != kKindOverflow)
        return {0.0, EDOM};
    if (kind == kKindUnderflow) return {sign * 0.0, ERANGE};
    if (kind == kKindOverflow) return {sign * kPosInf, ERANGE};
    return {0.0, EDOM};
}

// Needs x free of NaNs. For example, 2^-inf is 0 without an error and 0.5^-inf is +inf with
// ERANGE; a zero base, or a negative one other than -1, falls through to 0 with EDOM.
Outcome pow_infinite(double x, double y) {
    bool up = y > 0.0;
    if (x == 1.0 || x == -1.0) return {kPosQNaN, EDOM};
    if (x > 1.0) return up ? Outcome{kPosInf, ERANGE} : Outcome{0.0, 0};
    if (x > 0.0) return up ? Outcome{0.0, 0} : Outcome{kPosInf, ERANGE};
    return {0.0, EDOM};
}

Outcome default_result(uint32_t routine, uint32_t kind, double x, double y) {
    bool y_double = second_kind(routine) == kDouble;
    // A signalling NaN comes back quiet: loading it would raise again.
    if (is_snan(x)) return {quiet(x), EDOM};
    if (y_double && is_snan(y)) return {quiet(y), EDOM};
    if (is_nan(x)) return {x, EDOM};
    if (y_double && is_nan(y)) return {y, EDOM};
    switch (routine) {
    case 0: case 1: return x == 0.0 ? Outcome{kDblNegInf, ERANGE} : Outcome{kDblNegQNaN, EDOM};
    case kRoutineExp: return {negative(x) ? 0.0 : kPosInf, ERANGE};
    case kRoutinePow: return is_inf(y) ? pow_infinite(x, y) : pow_finite(kind, x, y);
    case 6: case 7: case 9: case kRoutineSqrt: case kRoutineFmod: return {0.0, EDOM};
    case kRoutineSin: case kRoutineCos: case 12: return {kPosQNaN, ERANGE};
    case 14: return {negative(x) ? kDblNegInf : kPosInf, ERANGE};
    case 15: return {kPosInf, ERANGE};
    case kRoutineErfc:
        if (negative(x)) return {2.0, 0};
        return {0.0, kind == kKindUnderflow ? ERANGE : 0};
    case kRoutineGamma: return negative(x) ? Outcome{kDblNegQNaN, EDOM} : Outcome{kPosInf, ERANGE};
    case kRoutineCeil: case 26: case kRoutineFrexp: case kRoutineModf: return {kPosQNaN, EDOM};
    case 28:
        if (kind == kKindOverflow) return {negative(x) ? kDblNegInf : kPosInf, ERANGE};
        if (kind == kKindUnderflow) return {0.0, ERANGE};
        return {kPosQNaN, EDOM};
    case kRoutineHypot: return {kind == kKindOverflow ? kPosInf : 0.0, ERANGE};
    default: return {kPosQNaN, 46};
    }
}

// All six exceptions masked on top of the library's default word.
void quiet_unit() {
    _fp_init();
    _fp_load_control(kFpDefaultControl | kFpExceptionMasks);
}

int call_matherr(MathRecord *record, uint32_t kind, uint32_t routine) {
    // Loaded once, so the null test and the call use the same pointer even if the hook is replaced
    // meanwhile.
    void *hook = __atomic_load_n(&_crt_matherr_hook, __ATOMIC_ACQUIRE);
    if (!hook) return _matherr(reinterpret_cast<struct exception *>(record));
    return _callback_opt_sys(reinterpret_cast<int>(record), int(kind), int(routine), hook);
}

// Steps 2-6 of the path; *control is the failing routine's control word
// on entry and the word the matherr routine leaves on return.
double resolve(uint32_t routine, uint32_t kind, double x, const void *second, uint16_t *control) {
    // The comparisons in classify may meet a NaN, which would raise under an unmasked word.
    quiet_unit();
    // Eight bytes are read whatever the slot's kind, so a non-null second must point to that much
    // readable memory.
    double y = second ? read_double(second) : 0.0;
    MathRecord record = {classify(routine, kind, x, y), routine_name(routine), x,
                         second_kind(routine) != kNone && second ? y : 0.0, 0.0};
    _fp_load_control(*control);
    int taken = call_matherr(&record, kind, routine);
    *control = _fp_control_word();
    // An accepted error leaves errno and the outputs of modf and frexp to the matherr routine.
    if (taken) return record.retval;
    quiet_unit();
    Outcome o = default_result(routine, kind, x, second_kind(routine) == kDouble ? y : 0.0);
    // second is the address of the argument slot, so the output pointer is fetched from it before
    // the store.
    if (second && routine == kRoutineModf) *read_pointer<double>(second) = x;
    if (second && routine == kRoutineFrexp) *read_pointer<int>(second) = 0;
    if (o.err) _crt_set_errno(o.err);
    return o.result;
}

}  // namespace

double _crt_math_error(uint32_t routine, uint32_t kind, double x, const void *second) {
    uint16_t control = _fp_control_word();
    double r = resolve(routine, kind, x, second, &control);
    _fp_init();
    _fp_load_control(control);
    return r;
}

extern "C" double _crt_math_detected(uint32_t routine, uint32_t kind, uint32_t frame) {
    // On this 32-bit frame the first double starts at offset 8, above the saved frame pointer and
    // return address, and fills eight bytes, putting the second argument at 16.
    const char *f = reinterpret_cast<const char *>(frame);
    return _crt_math_error(routine, kind, read_double(f + 8), second_kind(routine) != kNone ? f + 16 : nullptr);
}

double _crt_bessel_report(int type, const char *name, double x, const double *order, int err,
                          double default_result) {
    // retval starts as the default, so a handler that accepts the error without setting it still
    // returns that value.
    MathRecord record = {type, name, x, order ? *order : 0.0, default_result};
    void *hook = __atomic_load_n(&_crt_matherr_hook, __ATOMIC_ACQUIRE);
    int taken = hook ? _callback_opt_sys(reinterpret_cast<int>(&record), 0, 0, hook)
                     : _matherr(reinterpret_cast<struct exception *>(&record));
    if (taken) return record.retval;
    _crt_set_errno(err);
    return default_result;
}

// The fault handler's entry: the result replaces the failing routine's
// register stack, which then holds that one value.
void _math_error_path(uint32_t routine, uint32_t kind, uint32_t frame, HostFpState *fp) {
    const char *f = reinterpret_cast<const char *>(frame);
    // The routine's word as the library reports it (the saved image has
    // bit 6 as the unit stores it).
    uint16_t control = uint16_t(fp->control & kFpControlBits);
    // When the masked bits agree, the last loaded word is used whole, including bits outside the
    // mask.
    if (((control ^ _fp_last_loaded) & kFpControlBits) == 0) control = _fp_last_loaded;
    double r = resolve(routine, kind, read_double(f + 8), second_kind(routine) != kNone ? f + 16 : nullptr,
                       &control);
    fp->control = (fp->control & 0xFFFF0000u) | control;
    long double wide = r;
    __builtin_memcpy(&fp->st[0], &wide, sizeof fp->st[0]);
    constexpr uint32_t kTop = 7;            // one value pushed onto an empty stack
    // Bits 11 to 13 of the status word hold the stack top; st[0] is then physical register 7.
    fp->status = (fp->status & ~0x3800u) | (kTop << 11);
    uint32_t tag = (bits(r) & 0x7FFFFFFFFFFFFFFFull) == 0 ? 1u : (is_nan(r) || is_inf(r)) ? 2u : 0u;
    // Each register has two tag bits, and 0x3FFF marks registers 0 to 6 empty. Register 7 takes
    // the top pair: 1.0 gives 0x3FFF, zero 0x7FFF, and an infinity or NaN 0xBFFF.
    fp->tag = (fp->tag & 0xFFFF0000u) | 0x3FFFu | (tag << (2 * kTop));
}

extern "C" {

/* _matherr */
int _matherr(struct exception *record) {
    (void)record;
    // Zero means not handled, so the caller goes on to its default result and errno.
    return 0;
}

}  // extern "C"
