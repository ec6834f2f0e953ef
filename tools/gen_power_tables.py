# Writes format/power_tables.cpp: the powers of ten of the decimal conversions,
# computed exactly and rounded to nearest.  Run from the top of the tree.
from fractions import Fraction
def norm(v, bits, up=False):
    # v: Fraction > 0. returns (mant, e) with mant in [2^(bits-1), 2^bits), v ~= mant * 2^(e-(bits-1))
    e = v.numerator.bit_length() - v.denominator.bit_length()
    if Fraction(2)**e > v: e -= 1
    while Fraction(2)**(e+1) <= v: e += 1
    scaled = v * Fraction(2)**(bits-1-e)
    m = scaled.numerator // scaled.denominator
    r = scaled - m
    if (up and r > 0) or (not up and (r > Fraction(1,2) or (r == Fraction(1,2) and m & 1))): m += 1
    if m == 1 << bits: m >>= 1; e += 1
    return m, e
def ld(v):
    m, e = norm(v, 64)
    return "0x%016Xp%+dL" % (m, e - 63)
def p128(v, up=False):
    m, e = norm(v, 128, up)
    w = [(m >> (96 - 32*i)) & 0xFFFFFFFF for i in range(4)]
    return "{{0x%08Xu, 0x%08Xu, 0x%08Xu, 0x%08Xu}, %d}" % (w[0], w[1], w[2], w[3], e)
out = []
out.append("// Powers of ten for the decimal conversions (generated; exact values rounded to nearest).")
out.append('#include "format/power_tables.h"')
out.append("")
out.append("// 10^n, n = 0..63, and 10^(64k), k = 0..77, as 80-bit extended values.")
out.append("const long double _fmt_small_pow10[64] = {")
for n in range(64): out.append("    %s," % ld(Fraction(10)**n))
out.append("};")
out.append("const long double _fmt_large_pow10[78] = {")
for k in range(78): out.append("    %s," % ld(Fraction(10)**(64*k)))
out.append("};")
out.append("")
out.append("// The same powers with 128-bit significands (to nearest), and their")
out.append("// reciprocals (rounded up), for the digit generator.")
for name, f, up in (("_fmt_pow10_small", lambda n: Fraction(10)**n, False), ("_fmt_pow10m_small", lambda n: Fraction(1, 10**n), True)):
    out.append("const Pow128 %s[64] = {" % name)
    for n in range(64): out.append("    %s," % p128(f(n), up))
    out.append("};")
for name, f, up in (("_fmt_pow10_large", lambda k: Fraction(10)**(64*k), False), ("_fmt_pow10m_large", lambda k: Fraction(1, 10**(64*k)), True)):
    out.append("const Pow128 %s[78] = {" % name)
    for k in range(78): out.append("    %s," % p128(f(k), up))
    out.append("};")
open("format/power_tables.cpp", "w").write("\n".join(out) + "\n")
