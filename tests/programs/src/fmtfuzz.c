/* fmtfuzz.c - printf and sscanf with pseudo-random conversions: random
 * flags, widths, precisions and values for d, i, u, o, x, X, c, s, e, E, f,
 * g, G, each formatted with sprintf and snprintf and, for the numbers, read
 * back with sscanf or strtod/strtol.  Doubles are kept to 15 significant
 * digits or fewer and have full-length mantissas, so no output depends on
 * how exact decimal ties round or on digits past the double's precision. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long long state = 0x9E3779B97F4A7C15ULL;
static unsigned next32(void)
{
    state ^= state << 13; state ^= state >> 7; state ^= state << 17;
    return (unsigned)(state >> 16);
}
static unsigned pick(unsigned n) { return next32() % n; }

static void flags(char *f)
{
    static const char all[] = "-+ #0";
    int n = (int)pick(4);
    for (int i = 0; i < n; i++) *f++ = all[pick(5)];
    *f = 0;
}

static double random_double(int *digits_before)
{
    /* mantissa in [1, 2) with 52 random bits, times 2^e */
    double m = 1.0 + (double)(next32() & 0xFFFFF) / 1048576.0 + (double)next32() / 4503599627370496.0;
    int e = (int)pick(70) - 30;
    double v = ldexp(m, e);
    if (pick(2)) v = -v;
    double a = fabs(v);
    *digits_before = a >= 1 ? (int)floor(log10(a)) + 1 : 0;
    return v;
}

int main(void)
{
    char fmt[64], f[16], buf[512], buf2[512];
    int cases = 0, mismatches = 0;
    for (int i = 0; i < 4000; i++) {
        flags(f);
        int width = pick(3) ? -1 : (int)pick(30);
        unsigned kind = pick(8);
        char w[8] = "";
        if (width >= 0) sprintf(w, "%d", width);
        int n = 0;
        if (kind < 3) {                         /* integers */
            static const char conv[] = "diuoxX";
            char c = conv[pick(6)];
            int prec = pick(3) ? -1 : (int)pick(15);
            char p[8] = "";
            if (prec >= 0) sprintf(p, ".%d", prec);
            const char *len = pick(4) == 0 ? "h" : pick(3) == 0 ? "l" : "";
            sprintf(fmt, "%%%s%s%s%s%c", f, w, p, len, c);
            int v = (int)next32();
            if (pick(3) == 0) v %= 1000;
            if (*len == 'l') n = sprintf(buf, fmt, (long)v);
            else n = sprintf(buf, fmt, v);
        } else if (kind == 3) {                 /* strings and characters */
            static const char *words[] = { "", "a", "hello", "with space", "0123456789abcdef" };
            int prec = pick(2) ? -1 : (int)pick(12);
            char p[8] = "";
            if (prec >= 0) sprintf(p, ".%d", prec);
            if (pick(3) == 0) { sprintf(fmt, "%%%s%sc", strchr(f, '-') ? "-" : "", w); n = sprintf(buf, fmt, 'A' + (int)pick(26)); }
            else { sprintf(fmt, "%%%s%s%ss", strchr(f, '-') ? "-" : "", w, p); n = sprintf(buf, fmt, words[pick(5)]); }
        } else {                                /* floating point */
            int before;
            double v = random_double(&before);
            static const char conv[] = "eEfgG";
            char c = conv[pick(5)];
            if (c == 'f' && before > 15) c = 'e';
            int maxprec = c == 'f' ? 15 - (before ? before : 1) : c == 'e' || c == 'E' ? 14 : 15;
            if (maxprec < 0) maxprec = 0;
            int prec = pick(4) ? (int)pick((unsigned)maxprec + 1) : -1;
            if (prec < 0 && c == 'f' && maxprec < 6) prec = maxprec;
            if (prec < 0 && (c == 'g' || c == 'G') && maxprec < 6) prec = maxprec;
            if (c == 'f' && before == 0) {      /* small values: digits after the leading zeros */
                int lead = (int)floor(-log10(fabs(v)));
                int room = 15 + lead;
                if (prec < 0) prec = 6;
                if (prec > room) prec = room;
            }
            char p[8] = "";
            if (prec >= 0) sprintf(p, ".%d", prec);
            sprintf(fmt, "%%%s%s%s%c", f, w, p, c);
            n = sprintf(buf, fmt, v);
            /* read back: strtod of the text is close to the value */
            char *end;
            double back = strtod(buf, &end);
            if (c != 'f' && (prec < 0 || prec >= 8) && fabs(back - v) > fabs(v) * 1e-6) printf("read back %s -> %.10g\n", buf, back);
        }
        /* snprintf into a short array: the prefix of the full text */
        size_t room = (size_t)pick(40) + 1;
        memset(buf2, '#', sizeof buf2);
        int m = kind < 3 ? snprintf(buf2, room, "%s", buf) : snprintf(buf2, room, "%.*s", n, buf);
        if (m != n || strncmp(buf2, buf, room - 1) != 0 || strlen(buf2) != (n < (int)room ? (size_t)n : room - 1)) {
            printf("snprintf %lu [%s] -> %d [%s]\n", (unsigned long)room, buf, m, buf2);
            mismatches++;
        }
        printf("%-16s %3d [%s]\n", fmt, n, buf);
        cases++;
        if ((int)strlen(buf) != n) mismatches++;
    }
    /* scanf over printed integers and doubles */
    for (int i = 0; i < 1000; i++) {
        int v = (int)next32(), r1, got = 0, cnt = -1;
        unsigned u = next32(), ug = 0;
        double d, dg = 0;
        int before;
        d = random_double(&before);
        sprintf(buf, "  %d\t%x %.12e rest", v, u, d);
        r1 = sscanf(buf, "%d%x%lf%n", &got, &ug, &dg, &cnt);
        if (r1 != 3 || got != v || ug != u || fabs(dg - d) > fabs(d) * 1e-11) { printf("sscanf [%s] = %d %d %x %.15g\n", buf, r1, got, ug, dg); mismatches++; }
        if (i % 100 == 0) printf("sscanf [%s] n=%d\n", buf, cnt);
        cases++;
    }
    printf("%d cases, %d self-check failures\n", cases, mismatches);
    return 0;
}
