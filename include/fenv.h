/* fenv.h - the floating-point environment: the x87 unit's exception
 * flags, its rounding mode and its whole environment.  The library's
 * default environment (FE_DFL_ENV) traps invalid operations, zero divides,
 * overflows and underflows; feholdexcept masks them all. */
#ifndef _FENV_H
#define _FENV_H
#include <_zepdefs.h>

/* The unit's 28-byte environment image. */
typedef struct {
    unsigned short __control, __unused1;
    unsigned short __status, __unused2;
    unsigned short __tags, __unused3;
    unsigned int __ip;
    unsigned short __cs, __opcode;
    unsigned int __dp;
    unsigned short __ds, __unused4;
} fenv_t;
typedef unsigned short fexcept_t;

#define FE_INVALID 0x01
#define FE_DENORMAL 0x02
#define FE_DIVBYZERO 0x04
#define FE_OVERFLOW 0x08
#define FE_UNDERFLOW 0x10
#define FE_INEXACT 0x20
#define FE_ALL_EXCEPT 0x3F

#define FE_TONEAREST 0x000
#define FE_DOWNWARD 0x400
#define FE_UPWARD 0x800
#define FE_TOWARDZERO 0xC00

_ZEP_BEGIN
extern const fenv_t _fe_dfl_env;
#define FE_DFL_ENV (&_fe_dfl_env)

int feclearexcept(int excepts);
int fegetexceptflag(fexcept_t *flagp, int excepts);
int feraiseexcept(int excepts);
int fesetexceptflag(const fexcept_t *flagp, int excepts);
int fetestexcept(int excepts);
int fegetround(void);
int fesetround(int round);
int fegetenv(fenv_t *envp);
int feholdexcept(fenv_t *envp);
int fesetenv(const fenv_t *envp);
int feupdateenv(const fenv_t *envp);
_ZEP_END

#endif
