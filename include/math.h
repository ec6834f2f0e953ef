/* math.h - mathematics.  The special values are read-only data of the
 * library: +infinity and a positive quiet NaN in each format. */
#ifndef _MATH_H
#define _MATH_H
#include <_zepdefs.h>

_ZEP_BEGIN
extern const double _infinity;         /* +infinity */
extern const double _dposqnan;         /* positive quiet NaN */
extern const float _fposinfi;          /* +infinity */
extern const float _fposqnan;          /* positive quiet NaN */
extern const long double _LHUGE_VAL;   /* +infinity */
extern const long double _ldposinfi;   /* +infinity */
extern const long double _ldposqnan;   /* positive quiet NaN */
_ZEP_END

#define HUGE_VAL _infinity
#define HUGE_VALF _fposinfi
#define HUGE_VALL _LHUGE_VAL

#endif
