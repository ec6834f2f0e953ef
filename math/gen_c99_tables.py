#!/usr/bin/env python3
"""Writes math/c99_tables.h, the constant tables of the C99 elementary
functions (math/c99_*.cpp).

    python3 math/gen_c99_tables.py > math/c99_tables.h

Needs mpmath (Debian: python3-mpmath).  Every extended value is the exact
value rounded to a 64-bit significand, written as a hexadecimal literal so
that the compiler takes it without a second rounding."""
from mpmath import mp, mpf, exp, log, atan, pi, floor, ldexp

mp.prec = 300


def ext(v):
    """v rounded to 64 significant bits, as a long double hex literal."""
    v = mpf(v)
    if v == 0:
        return "0.0L"
    sign = "-" if v < 0 else ""
    v = abs(v)
    e = int(floor(log(v, 2)))
    m = int(mp.nint(ldexp(v, 63 - e)))
    if m >= 1 << 64:
        m >>= 1
        e += 1
    return "%s0x%016Xp%dL" % (sign, m, e - 63)


def round_bits(v, bits):
    v = mpf(v)
    if v < 0:
        return -round_bits(-v, bits)
    e = int(floor(log(v, 2)))
    return mpf(int(mp.nint(ldexp(v, bits - 1 - e)))) * mpf(2) ** (e - bits + 1)


def chunks(v, count, bits):
    """v split into count parts of at most `bits` significant bits each."""
    out = []
    rest = mpf(v)
    for _ in range(count):
        part = round_bits(rest, bits)
        out.append(part)
        rest -= part
    return out


out = []
w = out.append
w("// c99_tables.h - constants of the C99 elementary functions.")
w("// Written by math/gen_c99_tables.py; do not edit.")
w("#pragma once")
w("#include <stdint.h>")
w("")
w("namespace c99 {")
w("")
w("// 2^(j/64), j = 0 .. 63.")
w("constexpr long double kExp2Table[64] = {")
for j in range(64):
    w("    %s," % ext(mpf(2) ** (mpf(j) / 64)))
w("};")
w("")
w("// The logarithm's table for a significand m in [1, 2): the reciprocal c of")
w("// the middle of the interval [1 + i/128, 1 + (i+1)/128), rounded to 11")
w("// bits so that m * c is exact, and -ln c.")
w("constexpr float kLogRecip[128] = {")
recips = []
for i in range(128):
    c = round_bits(1 / (1 + (mpf(i) + mpf(0.5)) / 128), 11)
    recips.append(c)
w("    " + ", ".join("%.17gf" % float(c) for c in recips) + ",")
w("};")
w("constexpr long double kLogValue[128] = {")
for c in recips:
    w("    %s," % ext(-log(c)))
w("};")
w("")
w("// The same tables as pairs of doubles (value = hi + lo), for the double")
w("// functions' fast paths: a double operand loads faster than an extended one.")
def hilo(name, values):
    his, los = [], []
    for v in values:
        hi = float(v)
        lo = float(v - mpf(hi))
        his.append(hi)
        los.append(lo)
    w("constexpr double %sHi[%d] = {" % (name, len(values)))
    for k in range(0, len(his), 4):
        w("    " + ", ".join(repr(x) for x in his[k:k + 4]) + ",")
    w("};")
    w("constexpr double %sLo[%d] = {" % (name, len(values)))
    for k in range(0, len(los), 4):
        w("    " + ", ".join(repr(x) for x in los[k:k + 4]) + ",")
    w("};")
hilo("kExp2", [mpf(2) ** (mpf(j) / 64) for j in range(64)])
hilo("kLog", [-log(c) for c in recips])
hilo("kAtan", [atan(mpf(k) / 16) for k in range(17)])
w("")
w("// atan(k/16), k = 0 .. 16.")
w("constexpr long double kAtanTable[17] = {")
for k in range(17):
    w("    %s," % ext(atan(mpf(k) / 16)))
w("};")
w("")
w("// pi/2 in four parts of 40 bits: n * part is exact for n < 2^24.")
parts = chunks(pi / 2, 4, 40)
w("constexpr long double kHalfPi40[4] = {%s};" % ", ".join(ext(p) for p in parts))
w("constexpr long double kHalfPi = %s;" % ext(pi / 2))
w("constexpr long double kHalfPiLow = %s;  // pi/2 - kHalfPi" % ext(pi / 2 - round_bits(pi / 2, 64)))
w("constexpr long double kPi = %s;" % ext(pi))
w("constexpr long double kPiLow = %s;  // pi - kPi" % ext(pi - round_bits(pi, 64)))
w("constexpr long double kTwoOverPi = %s;" % ext(2 / pi))
w("")
w("// ln 2 / 64 in a 40-bit head (n * head is exact for |n| < 2^24) and a tail;")
w("// ln 2 in a 32-bit head and a tail.")
ln2 = log(2)
h = round_bits(ln2 / 64, 40)
w("constexpr long double kLn2By64Head = %s;" % ext(h))
w("constexpr long double kLn2By64Tail = %s;" % ext(ln2 / 64 - h))
h = round_bits(ln2, 32)
w("constexpr long double kLn2Head = %s;" % ext(h))
w("constexpr long double kLn2Tail = %s;" % ext(ln2 - h))
w("")
w("// The bits of 2/pi after the binary point, 32 to a word, most significant first.")
words = []
mp.prec = 17400
frac = 2 / pi
for k in range(528):
    frac *= 2 ** 32
    d = int(floor(frac))
    words.append(d)
    frac -= d
w("constexpr uint32_t kTwoOverPiBits[528] = {")
for k in range(0, 528, 6):
    w("    " + ", ".join("0x%08X" % d for d in words[k:k + 6]) + ",")
w("};")
w("")
w("}  // namespace c99")
print("\n".join(out))
