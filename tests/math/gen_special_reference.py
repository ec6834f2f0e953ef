#!/usr/bin/env python3
"""Writes tests/math/special_reference.h, the reference table of the
special-function accuracy test (tests/math/special_accuracy.c).

    python3 tests/math/gen_special_reference.py > tests/math/special_reference.h

Needs mpmath (Debian: python3-mpmath); the table is kept in the repository
so that the test itself needs nothing but the library.  Each row: function,
range, order, argument (bits), and the exact value as the sum of two
doubles.  Arguments cover every piece of each approximation, the edges
where the method changes, the zeros of the Bessel functions, and the zeros
and the pole of ln Gamma on x > 0."""
import random
import struct
from mpmath import mp, mpf, sqrt, erf, erfc, loggamma, besselj, bessely, besseljzero, besselyzero

mp.dps = 40
rng = random.Random(20261223)

FUNCS = ["erf", "erfc", "gamma", "j0", "j1", "jn", "y0", "y1", "yn"]
# Ranges per function: (name, kind) with kind "rel" (ulps) or "abs" (near zeros).
RANGES = {
    "erf": ["|x|<1", "1<=|x|<2", "2<=|x|<3", "3<=|x|<6.6", "|x|>=6.6", "edges"],
    "erfc": ["|x|<1", "1<=x<2", "2<=x<3", "3<=x<8", "8<=x<26.5", "x<=-1", "edges"],
    "gamma": ["|x-1|<1/64", "|x-2|<1/64", "0<x<3", "3<=x<10", "x>=10", "tiny x", "edges"],
    "j0": ["|x|<=4", "4<|x|<1e3", "1e3<=|x|<=2^52", "zeros", "edges"],
    "j1": ["|x|<=4", "4<|x|<1e3", "1e3<=|x|<=2^52", "zeros", "edges"],
    "jn": ["x<n", "x>n", "tiny result", "zeros"],
    "y0": ["0<x<4", "4<x<1e3", "1e3<=x<=2^52", "tiny x", "zeros", "edges"],
    "y1": ["0<x<4", "4<x<1e3", "1e3<=x<=2^52", "tiny x", "zeros", "edges"],
    "yn": ["x<n", "x>n", "zeros"],
}
ZERO_RANGES = {"zeros"}


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def neighbours(x, k):
    b = bits(x)
    out = []
    for d in range(-k, k + 1):
        y = from_bits(b + d) if x > 0 else from_bits(b - d)
        out.append(y)
    return out


def uniform(lo, hi, n):
    return [rng.uniform(lo, hi) for _ in range(n)]


def logu(lo, hi, n):
    import math
    return [math.exp(rng.uniform(math.log(lo), math.log(hi))) for _ in range(n)]


rows = []


def add(fn, rng_name, n, x, value):
    v = mpf(value)
    hi = float(v)
    lo = float(v - mpf(hi))
    rows.append((FUNCS.index(fn), RANGES[fn].index(rng_name), n, bits(x), hi, lo))


def ev(fn, n, x):
    x = mpf(x)
    if fn == "erf": return erf(x)
    if fn == "erfc": return erfc(x)
    if fn == "gamma": return loggamma(x)
    if fn == "j0": return besselj(0, x)
    if fn == "j1": return besselj(1, x)
    if fn == "jn": return besselj(n, x)
    if fn == "y0": return bessely(0, x)
    if fn == "y1": return bessely(1, x)
    if fn == "yn": return bessely(n, x)


BESSEL = {"j0", "j1", "jn", "y0", "y1", "yn"}


def near_zero(fn, n, x, v):
    """A Bessel value below a tenth of the function's envelope: such an
    argument lies near a zero, where the error is counted absolutely."""
    if fn not in BESSEL or abs(x) <= n:
        return False
    from mpmath import pi as PI
    envelope = min(1, sqrt(2 / (PI * abs(mpf(x)))))
    return abs(v) < envelope / 10


def put(fn, rng_name, xs, n=0):
    for x in xs:
        v = ev(fn, n, x)
        add(fn, "zeros" if near_zero(fn, n, x, v) else rng_name, n, x, v)


def signed(xs):
    return [x if rng.random() < 0.5 else -x for x in xs]


def edges(points, k=2):
    out = []
    for p in points:
        out += neighbours(p, k)
    return out


# erf
put("erf", "|x|<1", signed(uniform(0, 1, 300) + logu(1e-300, 1, 60)))
put("erf", "1<=|x|<2", signed(uniform(1, 2, 250)))
put("erf", "2<=|x|<3", signed(uniform(2, 3, 250)))
put("erf", "3<=|x|<6.6", signed(uniform(3, 6.599999904632568, 250)))
put("erf", "|x|>=6.6", signed(uniform(6.6, 30, 30)))
put("erf", "edges", signed(edges([1.0, 2.0, 3.0, 6.599999904632568])))
# erfc
put("erfc", "|x|<1", signed(uniform(0, 1, 250) + logu(1e-300, 1, 40)))
put("erfc", "1<=x<2", uniform(1, 2, 200))
put("erfc", "2<=x<3", uniform(2, 3, 200))
put("erfc", "3<=x<8", uniform(3, 8, 250))
put("erfc", "8<=x<26.5", uniform(8, 26.5, 250))
put("erfc", "x<=-1", uniform(-6, -1, 100))
put("erfc", "edges", edges([1.0, 2.0, 3.0, 8.0]))
# ln gamma
put("gamma", "|x-1|<1/64", [1 + t for t in uniform(-1 / 64, 1 / 64, 200)] + [1 + t for t in signed(logu(1e-18, 1 / 64, 60))])
put("gamma", "|x-2|<1/64", [2 + t for t in uniform(-1 / 64, 1 / 64, 200)] + [2 + t for t in signed(logu(1e-17, 1 / 64, 60))])
put("gamma", "0<x<3", [x for x in uniform(0, 3, 300) if abs(x - 1) >= 1 / 64 and abs(x - 2) >= 1 / 64])
put("gamma", "3<=x<10", uniform(3, 10, 200))
put("gamma", "x>=10", logu(10, 1e300, 200))
put("gamma", "tiny x", logu(1e-307, 1e-3, 60))
put("gamma", "edges", edges([1 - 1 / 64, 1 + 1 / 64, 2 - 1 / 64, 2 + 1 / 64, 3.0, 4.0, 10.0, 1.0, 2.0]))
# Bessel functions of order 0 and 1
for fn, order in (("j0", 0), ("j1", 1)):
    put(fn, "|x|<=4", signed(uniform(0, 4, 250) + logu(1e-300, 4, 40)))
    put(fn, "4<|x|<1e3", signed(uniform(4, 40, 200) + logu(40, 1e3, 150)))
    put(fn, "1e3<=|x|<=2^52", signed(logu(1e3, 4503599627370496.0, 200)))
    zs = []
    for m in range(1, 41):
        zs += neighbours(float(besseljzero(order, m)), 2)
    zs += neighbours(float(besseljzero(order, 1000)), 1) + neighbours(float(besseljzero(order, 100000)), 1)
    put(fn, "zeros", zs)
    put(fn, "edges", signed(edges([4.0, 2.1073424255447014e-08])))
for fn, order in (("y0", 0), ("y1", 1)):
    put(fn, "0<x<4", uniform(0, 4, 250) + logu(1e-3, 4, 60))
    put(fn, "4<x<1e3", uniform(4, 40, 200) + logu(40, 1e3, 150))
    put(fn, "1e3<=x<=2^52", logu(1e3, 4503599627370496.0, 200))
    put(fn, "tiny x", logu(1e-307 if order else 1e-300, 1e-3, 60))
    zs = []
    for m in range(1, 41):
        zs += neighbours(float(besselyzero(order, m)), 2)
    zs += neighbours(float(besselyzero(order, 1000)), 1)
    put(fn, "zeros", zs)
    put(fn, "edges", edges([4.0, 2.1073424255447014e-08]))
# order n
for n in (2, 3, 5, 10, 20, 50, 100):
    put("jn", "x<n", signed(uniform(0.01, n, 60)), n)
    put("jn", "x>n", signed(uniform(n, 3 * n + 20, 40) + logu(3 * n + 20, 1e6, 20)), n)
    put("jn", "tiny result", logu(1e-6, 1, 12), n)
    zs = []
    for m in range(1, 5):
        zs += neighbours(float(besseljzero(n, m)), 1)
    put("jn", "zeros", zs, n)
put("jn", "tiny result", [1.0], 20)
for n in (2, 3, 5, 10, 50):
    put("yn", "x<n", uniform(n / 4, n, 80), n)
    put("yn", "x>n", uniform(n, 3 * n + 20, 80) + logu(3 * n + 20, 1e6, 30), n)
    zs = []
    for m in range(1, 5):
        zs += neighbours(float(besselyzero(n, m)), 1)
    put("yn", "zeros", zs, n)

print("/* special_reference.h - reference values of the special functions.")
print(" * Written by tests/math/gen_special_reference.py; do not edit. */")
print("static const char *const ref_functions[] = {%s};" % ", ".join('"%s"' % f for f in FUNCS))
for f in FUNCS:
    print("static const char *const ref_ranges_%s[] = {%s};" % (f, ", ".join('"%s"' % r for r in RANGES[f])))
print("static const char *const *const ref_ranges[] = {%s};" % ", ".join("ref_ranges_%s" % f for f in FUNCS))
print("static const int ref_range_counts[] = {%s};" % ", ".join(str(len(RANGES[f])) for f in FUNCS))
print("static const int ref_zero_range[] = {%s};" % ", ".join(
    str(RANGES[f].index("zeros")) if "zeros" in RANGES[f] else "-1" for f in FUNCS))
print("static const struct ref_row { unsigned char fn, range; short n; unsigned long long x; double hi, lo; } ref_rows[] = {")
for fn, r, n, xb, hi, lo in rows:
    print("    {%d, %d, %d, 0x%016xull, %r, %r}," % (fn, r, n, xb, hi, lo))
print("};")
