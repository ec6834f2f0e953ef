// fenv.h over the x87 unit: the exception flags of the status word, the
// rounding mode of the control word and the 28-byte environment.  A flag
// set for an exception the control word unmasks makes the unit trap at the
// next floating-point instruction, as a raised exception does.
#include <fenv.h>
#include "math/fpcontrol.h"

static_assert(sizeof(fenv_t) == 28);

namespace {

inline void store_env(fenv_t *env) { __asm__ volatile("fnstenv %0" : "=m"(*env)); }

// fnstenv masks every exception as a side effect: the control word goes back.
inline void get_env(fenv_t *env) {
    store_env(env);
    __asm__ volatile("fldcw %0" : : "m"(env->__control) : "memory");
}

inline void load_env(const fenv_t *env) { __asm__ volatile("fldenv %0" : : "m"(*env) : "memory"); }

inline void note_loaded(const fenv_t *env) { _fp_last_loaded = env->__control; }

// Replaces the flags in `which` by those in `flags`.
void put_flags(int which, int flags) {
    fenv_t env;
    get_env(&env);
    env.__status = uint16_t((env.__status & ~which) | (flags & which));
    load_env(&env);
}

}  // namespace

// The library's default environment: control word 0x0322, no flags, an empty stack.
extern "C" const fenv_t _fe_dfl_env = {kFpDefaultControl, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0xFFFF};

extern "C" {

/* feclearexcept */
int feclearexcept(int excepts) {
    excepts &= FE_ALL_EXCEPT;
    if (excepts) put_flags(excepts, 0);
    return 0;
}

/* fegetexceptflag */
int fegetexceptflag(fexcept_t *flagp, int excepts) {
    *flagp = fexcept_t(_fp_status_word() & excepts & FE_ALL_EXCEPT);
    return 0;
}

/* feraiseexcept */
int feraiseexcept(int excepts) {
    excepts &= FE_ALL_EXCEPT;
    if (!excepts) return 0;
    put_flags(excepts, excepts);
    __asm__ volatile("fwait" : : : "memory");   // an unmasked one traps here
    return 0;
}

/* fesetexceptflag */
int fesetexceptflag(const fexcept_t *flagp, int excepts) {
    excepts &= FE_ALL_EXCEPT;
    if (excepts) put_flags(excepts, *flagp);
    return 0;
}

/* fetestexcept */
int fetestexcept(int excepts) { return _fp_status_word() & excepts & FE_ALL_EXCEPT; }

/* fegetround */
int fegetround(void) { return _fp_raw_control() & 0x0C00; }

/* fesetround */
int fesetround(int round) {
    if (round & ~0x0C00) return 1;
    _fp_load_control(uint16_t((_fp_control_word() & ~0x0C00) | round));
    return 0;
}

/* fegetenv */
int fegetenv(fenv_t *envp) {
    get_env(envp);
    envp->__control = _fp_control_word();
    return 0;
}

/* feholdexcept */
int feholdexcept(fenv_t *envp) {
    fegetenv(envp);
    __asm__ volatile("fnclex" : : : "memory");
    _fp_load_control(uint16_t(envp->__control | FE_ALL_EXCEPT));
    return 0;
}

/* fesetenv */
int fesetenv(const fenv_t *envp) {
    fenv_t env;
    get_env(&env);
    env.__control = envp->__control;
    env.__status = uint16_t((env.__status & ~FE_ALL_EXCEPT) | (envp->__status & FE_ALL_EXCEPT));
    load_env(&env);
    note_loaded(envp);
    return 0;
}

/* feupdateenv */
int feupdateenv(const fenv_t *envp) {
    int raised = fetestexcept(FE_ALL_EXCEPT);
    fesetenv(envp);
    return feraiseexcept(raised);
}

}  // extern "C"
