/* float.h - characteristics of the floating types and control of the x87
 * unit.  The library runs the unit with control word CW_DEFAULT: invalid,
 * zero-divide, overflow and underflow trap, denormal and precision are
 * masked, 64-bit significand, round to nearest.  Expressions are evaluated
 * in extended precision. */
#ifndef _FLOAT_H
#define _FLOAT_H
#include <_zepdefs.h>

#define FLT_RADIX 2
#define FLT_ROUNDS 1
#define FLT_EVAL_METHOD 2
#define DECIMAL_DIG 21

#define FLT_MANT_DIG 24
#define FLT_DIG 6
#define FLT_MIN_EXP (-125)
#define FLT_MIN_10_EXP (-37)
#define FLT_MAX_EXP 128
#define FLT_MAX_10_EXP 38
#define FLT_MAX 3.40282346638528859812e+38F
#define FLT_MIN 1.17549435082228750797e-38F
#define FLT_EPSILON 1.19209289550781250000e-7F

#define DBL_MANT_DIG 53
#define DBL_DIG 15
#define DBL_MIN_EXP (-1021)
#define DBL_MIN_10_EXP (-307)
#define DBL_MAX_EXP 1024
#define DBL_MAX_10_EXP 308
#define DBL_MAX 1.79769313486231570815e+308
#define DBL_MIN 2.22507385850720138309e-308
#define DBL_EPSILON 2.22044604925031308085e-16

#define LDBL_MANT_DIG 64
#define LDBL_DIG 18
#define LDBL_MIN_EXP (-16381)
#define LDBL_MIN_10_EXP (-4931)
#define LDBL_MAX_EXP 16384
#define LDBL_MAX_10_EXP 4932
#define LDBL_MAX 1.18973149535723176502e+4932L
#define LDBL_MIN 3.36210314311209350626e-4932L
#define LDBL_EPSILON 1.08420217248550443401e-19L

/* Control word: exception masks (a set bit masks the exception). */
#define EM_INVALID 0x0001
#define EM_DENORMAL 0x0002
#define EM_ZERODIVIDE 0x0004
#define EM_OVERFLOW 0x0008
#define EM_UNDERFLOW 0x0010
#define EM_INEXACT 0x0020
#define MCW_EM 0x003F
/* precision control */
#define PC_24 0x0000
#define PC_53 0x0200
#define PC_64 0x0300
#define MCW_PC 0x0300
/* rounding control */
#define RC_NEAR 0x0000
#define RC_DOWN 0x0400
#define RC_UP 0x0800
#define RC_CHOP 0x0C00
#define MCW_RC 0x0C00
/* infinity control (kept by the unit, without effect on it) */
#define IC_PROJECTIVE 0x0000
#define IC_AFFINE 0x1000
#define MCW_IC 0x1000

#define CW_DEFAULT (RC_NEAR | PC_64 | EM_DENORMAL | EM_INEXACT) /* 0x0322 */

/* Status word: exception flags and stack fault. */
#define SW_INVALID 0x0001
#define SW_DENORMAL 0x0002
#define SW_ZERODIVIDE 0x0004
#define SW_OVERFLOW 0x0008
#define SW_UNDERFLOW 0x0010
#define SW_INEXACT 0x0020
#define SW_STACKFAULT 0x0040

_ZEP_BEGIN
/* Returns the control word as it was; when mask is not 0 loads
 * (new_cw & mask) | (old & ~mask). */
unsigned int _control87(unsigned int new_cw, unsigned int mask);
/* Returns the status word and clears the exception flags. */
unsigned int _clear87(void);
unsigned int _status87(void);
/* Reinitialises the unit and loads CW_DEFAULT. */
void _fpreset(void);
/* Reinitialises the unit only (all exceptions masked, 0x037F). */
void _fpninit(void);
_ZEP_END
#endif
