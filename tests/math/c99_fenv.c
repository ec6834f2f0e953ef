/* fenv.h over the x87 unit: flags, rounding modes, whole environments,
 * and the library's default environment. */
#include <fenv.h>
#include <float.h>
#include <math.h>
#include "harness.h"

static volatile double zero = 0.0, one = 1.0, third;

int main(void) {
    fenv_t saved, held;
    /* The default environment is the library's control word. */
    CHECK(_control87(0, 0) == 0x0322);
    CHECK(fegetenv(&saved) == 0 && saved.__control == 0x0322);

    /* feholdexcept masks everything: a division by zero only sets its flag. */
    CHECK(feholdexcept(&held) == 0 && _control87(0, 0) == 0x033F);
    CHECK(fetestexcept(FE_ALL_EXCEPT) == 0);
    third = one / zero;
    CHECK(fetestexcept(FE_DIVBYZERO) == FE_DIVBYZERO && fetestexcept(FE_INVALID) == 0);
    fexcept_t flags;
    CHECK(fegetexceptflag(&flags, FE_ALL_EXCEPT) == 0 && (flags & FE_DIVBYZERO));
    CHECK(feclearexcept(FE_DIVBYZERO) == 0 && fetestexcept(FE_ALL_EXCEPT) == 0);
    CHECK(fesetexceptflag(&flags, FE_DIVBYZERO) == 0 && fetestexcept(FE_DIVBYZERO));
    feclearexcept(FE_ALL_EXCEPT);
    CHECK(feraiseexcept(FE_OVERFLOW | FE_INEXACT) == 0 && fetestexcept(FE_ALL_EXCEPT) == (FE_OVERFLOW | FE_INEXACT));
    feclearexcept(FE_ALL_EXCEPT);

    /* Rounding modes: set, read back, observed by arithmetic and by rint. */
    static const int modes[] = {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO, FE_TONEAREST};
    static const double rounded[] = {-1.0, -0.0, -0.0, -0.0};
    for (int m = 0; m < 4; ++m) {
        CHECK(fesetround(modes[m]) == 0 && fegetround() == modes[m]);
        volatile double x = -0.5;
        CHECK(rint(x) == rounded[m] && signbit(rint(x)));
    }
    CHECK(fesetround(0x123) != 0 && fegetround() == FE_TONEAREST);

    /* feupdateenv: back to the held environment (traps restored); flags
     * raised meanwhile are raised again - here a masked one only. */
    feclearexcept(FE_ALL_EXCEPT);
    third = one / 3.0;   /* inexact */
    CHECK(feupdateenv(&held) == 0 && _control87(0, 0) == 0x0322 && fetestexcept(FE_INEXACT));

    /* fesetenv with the default environment. */
    _control87(0x037F, 0xFFFF);
    CHECK(fesetenv(FE_DFL_ENV) == 0 && _control87(0, 0) == 0x0322 && fetestexcept(FE_ALL_EXCEPT) == 0);
    CHECK(fesetenv(&saved) == 0 && _control87(0, 0) == 0x0322);
    return TEST_DONE();
}
