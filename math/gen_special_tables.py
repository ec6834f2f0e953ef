#!/usr/bin/env python3
"""Writes math/special_tables.h: the coefficient tables of the error
function, the logarithm of gamma and the Bessel functions.

    python3 math/gen_special_tables.py > math/special_tables.h

Needs mpmath (Debian: python3-mpmath).  Polynomial tables are Chebyshev
interpolants converted to powers of the table's variable, highest term
first, in extended precision; Bessel tables are Chebyshev coefficients in
the convention f(t) = c[0]/2 + sum c[k] T_k(t), in double precision."""
from mpmath import mp, mpf, sqrt, pi, erf, erfc, exp, log, gamma, loggamma, euler
from mpmath import besselj, bessely, atan2, cos, chebyfit, nint

mp.dps = 45


def poly(f, lo, hi, terms):
    """Monomial coefficients (highest first) of the interpolant of f."""
    coeffs, err = chebyfit(f, [lo, hi], terms, error=True)
    return coeffs, err


def cheb(f, terms, nodes=96):
    """Chebyshev coefficients of f on [-1, 1] (c[0] doubled)."""
    xs = [cos(pi * (j + mpf(1) / 2) / nodes) for j in range(nodes)]
    fs = [f(x) for x in xs]
    out = []
    for k in range(terms):
        s = sum(fs[j] * cos(pi * k * (j + mpf(1) / 2) / nodes) for j in range(nodes))
        out.append(2 * s / nodes)
    return out


def ext(v):
    return mp.nstr(v, 25, min_fixed=-5, max_fixed=5, strip_zeros=False) + "L"


def dbl(v):
    return repr(float(v))


def emit(name, ctype, values, fmt, comment):
    print("// %s" % comment)
    print("constexpr %s %s[%d] = {" % (ctype, name, len(values)))
    for i in range(0, len(values), 3):
        print("    " + ", ".join(fmt(v) for v in values[i:i + 3]) + ",")
    print("};")
    print()


def erf_p(z):
    if z == 0:
        return 2 / sqrt(pi)
    a = sqrt(z)
    return erf(a) / a


def erfc_s(z):
    if z == 0:
        return 1 / sqrt(pi)
    a = 1 / sqrt(z)
    return erfc(a) * a * exp(a * a)


def erfc_t(w):
    if w == 0:
        return 1 / sqrt(pi)
    a = 1 / w
    return erfc(a) * a * exp(a * a)


def gamma_g(t):
    if t == 0:
        return -euler
    return (gamma(1 + t) - 1) / t


def gamma_r(z):
    if z == 0:
        return mpf(1) / 12
    x = 1 / sqrt(z)
    return x * (loggamma(x) - ((x - mpf(1) / 2) * log(x) - x + log(2 * pi) / 2))


TWO_PI = 2 / pi


def amp_phase(order, a):
    j, y = besselj(order, a), bessely(order, a)
    m = sqrt(j * j + y * y)
    base = a - (2 * order + 1) * pi / 4
    d = atan2(y, j) - base
    d -= 2 * pi * nint(d / (2 * pi))
    return sqrt(a) * m - mpf(3) / 4, a * d


def big_arg(t):
    return sqrt(32 / (t + 1))


def small_arg(t):
    return sqrt(8 * (t + 1))


def y0_rest(t):
    x = small_arg(t)
    if x == 0:
        return 2 / pi * (euler) - mpf(3) / 8
    return bessely(0, x) - TWO_PI * log(x / 2) * besselj(0, x) - mpf(3) / 8


def y1_rest(t):
    x = small_arg(t)
    if x == 0:
        return -2 / pi - mpf(1) / 2
    return x * (bessely(1, x) - TWO_PI * log(x / 2) * besselj(1, x)) - mpf(1) / 2


def j1_rest(t):
    x = small_arg(t)
    if x == 0:
        return mpf(1) / 2 - mpf(1) / 4
    return besselj(1, x) / x - mpf(1) / 4


def main():
    print("// special_tables.h - coefficient tables of _erf, _erfc, _gamma and the")
    print("// Bessel functions.  Written by math/gen_special_tables.py; do not edit.")
    print("#pragma once")
    print()
    half = mpf(1) / 2
    p, e = poly(erf_p, 0, 1, 14)
    emit("kErfP", "long double", p, ext, "erf a = a P(a^2), 0 <= a < 1 (fit error %.1e)" % e)
    p, e = poly(lambda u: erfc(mpf(3) / 2 + u), -half, half, 22)
    emit("kErfcQ1", "long double", p, ext, "erfc a = Q1(a - 1.5), 1 <= a < 2 (fit error %.1e)" % e)
    p, e = poly(lambda u: erfc(mpf(5) / 2 + u), -half, half, 22)
    emit("kErfcQ2", "long double", p, ext, "erfc a = Q2(a - 2.5), 2 <= a < 3 (fit error %.1e)" % e)
    p, e = poly(erfc_s, 0, mpf(1) / 9, 22)
    emit("kErfcS", "long double", p, ext, "erfc a = e^-a^2 S(1/a^2) / a, 3 <= a < 8 (fit error %.1e)" % e)
    p, e = poly(erfc_t, 0, mpf(1) / 8, 15)
    emit("kErfcT", "long double", p, ext, "erfc a = e^-a^2 T(1/a) / a, a >= 8 (fit error %.1e)" % e)
    p, e = poly(gamma_g, -mpf(1) / 64, mpf(1) / 64, 9)
    emit("kGammaG", "long double", p, ext, "Gamma(1 + t) = 1 + t G(t), |t| < 1/64 (fit error %.1e)" % e)
    p, e = poly(lambda t: gamma(3 + t), 0, 1, 17)
    emit("kGammaM", "long double", p, ext, "Gamma(3 + t) = M(t), 0 <= t < 1 (fit error %.1e)" % e)
    p, e = poly(gamma_r, 0, mpf(1) / 100, 10)
    emit("kGammaR", "long double", p, ext, "ln Gamma x = (x - 1/2) ln x - x + ln(2 pi)/2 + R(1/x^2)/x, x >= 10 (fit error %.1e)" % e)

    emit("kJ0Small", "double", cheb(lambda t: besselj(0, small_arg(t)), 13), dbl,
         "J0(x) at t = x^2/8 - 1, |x| <= 4")
    emit("kJ1Small", "double", cheb(j1_rest, 12), dbl, "J1(x)/x - 1/4 at t = x^2/8 - 1, |x| <= 4")
    emit("kY0Small", "double", cheb(y0_rest, 13), dbl,
         "Y0(x) - (2/pi) ln(x/2) J0(x) - 3/8 at t = x^2/8 - 1, 0 < x < 4")
    emit("kY1Small", "double", cheb(y1_rest, 14), dbl,
         "x (Y1(x) - (2/pi) ln(x/2) J1(x)) - 1/2 at t = x^2/8 - 1, 0 < x < 4")
    for order in (0, 1):
        emit("kP%dAmplitude" % order, "double", cheb(lambda t: amp_phase(order, big_arg(t))[0], 20), dbl,
             "sqrt(x) M%d(x) - 3/4 at t = 32/x^2 - 1, x > 4" % order)
        emit("kP%dPhase" % order, "double", cheb(lambda t: amp_phase(order, big_arg(t))[1], 23), dbl,
             "x (theta%d(x) - x + %d pi/4) at t = 32/x^2 - 1, x > 4" % (order, 2 * order + 1))


main()
