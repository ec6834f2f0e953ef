// math_error.h - the math error path: the matherr record, the routine
// codes and error kinds, and the entries through which a routine that
// detects an error itself (or the exception handler, for a fault inside a
// marked routine) obtains its result.
#pragma once
#include <stdint.h>

// The record handed to the matherr routine.
struct MathRecord {
    int type;
    const char *name;
    double arg1;
    double arg2;
    double retval;
};
static_assert(sizeof(MathRecord) == 32);

enum MathType : int { kMathDomain = 1, kMathSingularity = 2, kMathOverflow = 3, kMathUnderflow = 4,
                      kMathTotalLoss = 5, kMathOther = 7 };

// Routine codes (the low half of a code-range word).
enum MathRoutine : uint32_t {
    kRoutineLog = 0, kRoutineExp = 3, kRoutinePow = 5, kRoutineSin = 10, kRoutineCos = 11,
    kRoutineSqrt = 18, kRoutineErf = 19, kRoutineErfc = 20, kRoutineGamma = 22,
    kRoutineFmod = 24, kRoutineCeil = 25, kRoutineFrexp = 27, kRoutineModf = 29, kRoutineHypot = 30
};

// Error kinds: detected by the routine (2005 + k) or raised by the unit.
enum MathKind : uint32_t {
    kKindGammaDomain = 2005, kKindPowDomain = 2006, kKindTotalLoss = 2017,
    kKindUnderflow = 3001, kKindOverflow = 3002, kKindZeroDivide = 3004, kKindOtherFault = 3006
};

// The error path for a routine that found the error itself.  x is the
// first argument; second points to the routine's second-argument slot (8
// bytes) or is null.  Calls the matherr routine under the caller's control
// word and returns the result the routine must give; sets errno.
double _crt_math_error(uint32_t routine, uint32_t kind, double x, const void *second)
    __attribute__((visibility("hidden")));

// The same for an assembly routine with a frame (arguments at frame + 8).
extern "C" double _crt_math_detected(uint32_t routine, uint32_t kind, uint32_t frame)
    __attribute__((visibility("hidden")));

// The Bessel functions' report: a record with the given type, name,
// argument and (for the order-n functions) order; returns the matherr
// routine's result when it takes the error, else sets errno to err and
// returns the default.
double _crt_bessel_report(int type, const char *name, double x, const double *order, int err,
                          double default_result) __attribute__((visibility("hidden")));
