#!/usr/bin/env python3
"""Writes tests/math/c99_reference.h, the reference table of the C99
elementary-function accuracy test (tests/math/c99_accuracy.c).

    python3 tests/math/gen_c99_reference.py > tests/math/c99_reference.h

Needs mpmath (Debian: python3-mpmath); the table is kept in the repository
so that the test itself needs nothing but the library.  Per function at
least 1000 arguments: uniform over the main domain, log-uniform over the
whole exponent range (huge and tiny), subnormals, and the edges where a
method changes or the result is hard (near multiples of pi/2, near 1 for
the logarithms, near the overflow threshold).  Each row: function, the
argument bits, and the exact value as the sum of two doubles (float rows:
the float argument and the value as one double plus a tail)."""
import math
import random
import struct
from mpmath import mp, mpf

rng = random.Random(20261223)
PREC = 160


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def fbits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def tofloat(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def logu(lo, hi, n, signed=False):
    out = []
    for _ in range(n):
        v = math.exp(rng.uniform(math.log(lo), math.log(hi)))
        out.append(-v if signed and rng.random() < 0.5 else v)
    return out


def uni(lo, hi, n):
    return [rng.uniform(lo, hi) for _ in range(n)]


def subnormals(n, signed=True):
    out = []
    for _ in range(n):
        b = rng.randrange(1, 1 << 52)
        v = from_bits(b)
        out.append(-v if signed and rng.random() < 0.5 else v)
    return out


def near(values, k=3):
    out = []
    for v in values:
        b = bits(v)
        for d in range(-k, k + 1):
            if b + d > 0:
                out.append(from_bits(b + d) if v > 0 else from_bits(b + d))
    return out


def pi_multiples(count, limit):
    out = []
    for k in range(1, count + 1):
        n = k if k < 60 else rng.randrange(1, limit)
        out.append(float(mpf(n) * mp.pi / 2))
    return out


HARD_TRIG = [6381956970095103.0 * 2.0 ** 797, 5261692873635770.0 * 2.0 ** 499, 1e22, 1e300, 1.7976931348623157e308,
             2.0 ** 1023, 8.0e15, 2.0 ** 60, 0.7853981633974483, 0.7853981633974484, 1e-300, 1e-10]


def trig_args():
    a = uni(-100, 100, 350) + logu(1e-8, 1e308, 300, True) + subnormals(30)
    a += near(pi_multiples(80, 1 << 40), 1) + near(HARD_TRIG, 2)
    return a


def exp_args(hi, lo):
    return uni(lo, hi, 400) + uni(-1, 1, 150) + logu(1e-300, 1e-5, 150, True) + subnormals(30) + \
        near([hi, lo, 0.5, -0.5, 1.0], 5) + uni(hi - 1, hi, 60) + uni(lo, lo + 30, 60) + [0.0, -0.0]


def log_args():
    return logu(1e-300, 1e300, 400) + uni(0.5, 2.0, 200) + uni(1 - 2 ** -7, 1 + 2 ** -7, 150) + \
        subnormals(60, False) + near([1.0, 2.0, 0.5, 10.0, 1.7976931348623157e308], 4) + [1e-310]


def log1p_args():
    return logu(1e-300, 1e300, 300) + uni(-0.99, 2, 200) + uni(-2 ** -7, 2 ** -7, 200) + \
        logu(1e-300, 0.9, 150, True) + subnormals(40) + near([-0.5, 1.0, 2 ** -7, -2 ** -7], 3)


def unit_args():
    return uni(-1, 1, 500) + logu(1e-300, 1, 300, True) + uni(0.99, 1, 100) + uni(-1, -0.99, 50) + \
        subnormals(30) + near([1.0, -1.0, 0.5, -0.5], 4) + [1.0, -1.0, 0.0]


def atan_args():
    return uni(-20, 20, 400) + logu(1e-300, 1e308, 400, True) + subnormals(30) + near([1.0, -1.0, 0.0625, 1 / 32], 3) + \
        [float(k) / 16 for k in range(17)]


def hyper_args(limit):
    return uni(-limit, limit, 400) + uni(-2, 2, 200) + logu(1e-300, 1, 200, True) + subnormals(30) + \
        near([limit, 40.0, 22.0, 0.5], 3) + uni(limit - 2, limit, 60)


def asinh_args():
    return uni(-100, 100, 300) + logu(1e-300, 1e308, 500, True) + subnormals(30) + near([2.0 ** 33, 1.0], 3)


def acosh_args():
    return uni(1, 100, 300) + [1 + v for v in logu(1e-15, 1, 300)] + logu(1, 1e308, 300) + near([1.0, 2.0 ** 33], 3)


def atanh_args():
    return uni(-1, 1, 400) + logu(1e-300, 1, 300, True) + [1 - v for v in logu(1e-16, 0.1, 150)] + subnormals(30) + \
        near([0.5, -0.5], 3)


def cbrt_args():
    return logu(1e-308, 1e308, 600, True) + uni(-10, 10, 200) + subnormals(80) + near([1.0, 8.0, 27.0, -64.0], 3) + \
        [float(k ** 3) for k in range(1, 40)]


def pair(f, g, n):
    return [(f(), g()) for _ in range(n)]


def atan2_args():
    out = pair(lambda: rng.uniform(-10, 10), lambda: rng.uniform(-10, 10), 400)
    out += [(a, b) for a, b in zip(logu(1e-300, 1e300, 300, True), logu(1e-300, 1e300, 300, True))]
    out += [(a, b) for a, b in zip(subnormals(50), uni(-1, 1, 50))]
    out += [(1.0, -1.0), (-1.0, -1.0), (1e-300, -1.0), (1.0, 1e-300), (3.0, -3.0000000000000004)]
    out += [(a, -1.0) for a in logu(1e-20, 1e-5, 100, True)]
    out += [(a, a * rng.uniform(0.9, 1.1)) for a in logu(1e-200, 1e200, 150, True)]
    return out


def hypot_args():
    out = [(a, b) for a, b in zip(logu(1e-300, 1e300, 500, True), logu(1e-300, 1e300, 500, True))]
    out += pair(lambda: rng.uniform(-10, 10), lambda: rng.uniform(-10, 10), 300)
    out += [(a, b) for a, b in zip(logu(1e150, 1e308, 150), logu(1e150, 1e308, 150))]
    out += [(a, b) for a, b in zip(subnormals(60), subnormals(60))]
    out += [(3.0, 4.0), (5.0, 12.0), (1e-310, 1e-310)]
    return out


def fma_args():
    out = []
    for _ in range(500):
        a, b = rng.uniform(-2, 2), rng.uniform(-2, 2)
        out.append((a, b, -a * b * (1 + rng.uniform(-1e-15, 1e-15))))
    for a, b, c in zip(logu(1e-150, 1e150, 300, True), logu(1e-150, 1e150, 300, True), logu(1e-300, 1e300, 300, True)):
        out.append((a, b, c))
    for _ in range(200):
        a = 1 + rng.randrange(1, 1 << 30) * 2.0 ** -52
        out.append((a, a, -(a * a)))
    out += [(1e-160, 1e-160, 1e-320), (1.0000000000000002, 1.0000000000000002, -1.0000000000000004)]
    return out


FUNCTIONS = [
    # name, mpmath expression, argument generator, arity
    ("sqrt", lambda x: mp.sqrt(x), lambda: logu(1e-308, 1e308, 700) + subnormals(100, False) + uni(0, 4, 200) +
     near([1.0, 2.0, 4.0], 3), 1),
    ("sin", lambda x: mp.sin(x), trig_args, 1),
    ("cos", lambda x: mp.cos(x), trig_args, 1),
    ("tan", lambda x: mp.tan(x), trig_args, 1),
    ("asin", lambda x: mp.asin(x), unit_args, 1),
    ("acos", lambda x: mp.acos(x), unit_args, 1),
    ("atan", lambda x: mp.atan(x), atan_args, 1),
    ("atan2", lambda y, x: mp.atan2(y, x), atan2_args, 2),
    ("sinh", lambda x: mp.sinh(x), lambda: hyper_args(710.0), 1),
    ("cosh", lambda x: mp.cosh(x), lambda: hyper_args(710.0), 1),
    ("tanh", lambda x: mp.tanh(x), lambda: hyper_args(25.0), 1),
    ("asinh", lambda x: mp.asinh(x), asinh_args, 1),
    ("acosh", lambda x: mp.acosh(x), acosh_args, 1),
    ("atanh", lambda x: mp.atanh(x), atanh_args, 1),
    ("exp", lambda x: mp.exp(x), lambda: exp_args(709.78, -745.0), 1),
    ("exp2", lambda x: mp.power(2, x), lambda: exp_args(1023.9, -1074.0), 1),
    ("expm1", lambda x: mp.expm1(x), lambda: exp_args(709.78, -60.0), 1),
    ("log", lambda x: mp.log(x), log_args, 1),
    ("log2", lambda x: mp.log(x, 2), log_args, 1),
    ("log10", lambda x: mp.log10(x), log_args, 1),
    ("log1p", lambda x: mp.log1p(x), log1p_args, 1),
    ("cbrt", lambda x: mp.cbrt(x) if x >= 0 else -mp.cbrt(-x), cbrt_args, 1),
    ("hypot", lambda x, y: mp.hypot(x, y), hypot_args, 2),
    ("fma", lambda x, y, z: x * y + z, fma_args, 3),
]
# The float forms checked against float arguments (a subset of the same generators).
FLOAT_FUNCTIONS = ["sqrt", "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "sinh", "cosh", "tanh", "asinh",
                   "acosh", "atanh", "exp", "exp2", "expm1", "log", "log2", "log10", "log1p", "cbrt", "hypot"]

LONG_FUNCTIONS = ["sqrt", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh",
                  "atanh", "exp", "exp2", "expm1", "log", "log2", "log10", "log1p", "cbrt"]
DBL_MAX = mpf(1.7976931348623157e308)
FLT_MAX = mpf(3.4028234663852886e38)


def value(fn, args):
    # Enough precision for the reduction of a huge argument.
    e = max([abs(mp.mag(mpf(a))) for a in args if a != 0] + [0])
    with mp.workprec(PREC + e + 64):
        return fn(*[mpf(a) for a in args])


def split(v):
    hi = float(v)
    lo = float(v - mpf(hi))
    return hi, lo


def hexd(v):
    return "0x%016xull" % bits(v)


def main():
    out = []
    w = out.append
    w("/* c99_reference.h - reference values of the C99 elementary functions.")
    w(" * Written by tests/math/gen_c99_reference.py; do not edit. */")
    names = [f[0] for f in FUNCTIONS]
    w("static const char *const ref_names[] = {%s};" % ", ".join('"%s"' % n for n in names))
    w("static const char *const ref_fnames[] = {%s};" % ", ".join('"%sf"' % n for n in FLOAT_FUNCTIONS))
    w("/* fn, arguments (bits), exact value as hi + lo */")
    w("static const struct ref_row { unsigned char fn; unsigned long long x, y, z; double hi, lo; } ref_rows[] = {")
    for index, (name, fn, gen, arity) in enumerate(FUNCTIONS):
        rows = 0
        first = gen()
        for n, args in enumerate(first + gen() + gen()):
            if n >= len(first) and rows >= 1050:
                break
            if arity == 1:
                args = (args,)
            if any(math.isnan(a) or math.isinf(a) for a in args):
                continue
            if any(a == 0 for a in args[:1]) or (arity > 1 and args[1] == 0):
                continue
            try:
                v = value(fn, args)
            except (ValueError, ZeroDivisionError):
                continue
            if not isinstance(v, mpf) or abs(v) > DBL_MAX:
                continue
            hi, lo = split(v)
            a = list(args) + [0.0] * (3 - arity)
            w("    {%d, %s, %s, %s, %r, %r}," % (index, hexd(a[0]), hexd(a[1]), hexd(a[2]), hi, lo))
            rows += 1
        assert rows >= 1000, (name, rows)
    w("};")
    w("/* float forms: fn (index into ref_fnames), arguments (bits), value */")
    w("static const struct ref_frow { unsigned char fn; unsigned x, y; double value; } ref_frows[] = {")
    for index, name in enumerate(FLOAT_FUNCTIONS):
        _, fn, gen, arity = FUNCTIONS[names.index(name)]
        rows = 0
        seen = set()
        for args in gen() + gen() + gen() + gen():
            if arity == 1:
                args = (args,)
            args = tuple(tofloat(a if abs(a) < 3.4e38 else math.copysign(3.4e38, a)) for a in args)
            if any(math.isnan(a) or math.isinf(a) for a in args) or args in seen:
                continue
            if any(a == 0 for a in args):   # signed zeros: the functional test covers them
                continue
            seen.add(args)
            try:
                v = value(fn, args)
            except (ValueError, ZeroDivisionError):
                continue
            if not isinstance(v, mpf) or abs(v) > FLT_MAX:
                continue
            a = list(args) + [0.0] * (2 - arity)
            w("    {%d, 0x%08xu, 0x%08xu, %r}," % (index, fbits(a[0]), fbits(a[1]), float(v)))
            rows += 1
            if rows >= 1000:
                break
        assert rows >= 1000, (name, rows)
    w("};")
    # long double forms: extended arguments (a double with 11 more random
    # bits), the value as hi + lo.
    w("static const char *const ref_lnames[] = {%s};" % ", ".join('"%sl"' % n for n in LONG_FUNCTIONS))
    w("static const struct ref_lrow { unsigned char fn; unsigned long long mant; unsigned short se; double hi, lo; } ref_lrows[] = {")
    for index, name in enumerate(LONG_FUNCTIONS):
        _, fn, gen, arity = FUNCTIONS[names.index(name)]
        rows = 0
        for a in gen():
            if math.isnan(a) or math.isinf(a) or a == 0 or abs(a) < 2.3e-308:
                continue
            m, e = math.frexp(abs(a))
            mant = int(m * 2 ** 53) << 11 | rng.randrange(0, 1 << 11)
            with mp.workprec(PREC):
                x = mpf(mant) * mpf(2) ** (e - 64) * (-1 if a < 0 else 1)
            try:
                v = value(fn, (x,))
            except (ValueError, ZeroDivisionError):
                continue
            if not isinstance(v, mpf) or abs(v) > DBL_MAX or abs(v) < mpf(1e-290):
                continue   # beyond what a pair of doubles holds to 64 bits
            se = (e - 1 + 16383) | (0x8000 if a < 0 else 0)
            hi, lo = split(v)
            w("    {%d, 0x%016xull, 0x%04x, %r, %r}," % (index, mant, se, hi, lo))
            rows += 1
            if rows >= 300:
                break
    w("};")
    print("\n".join(out))


main()
