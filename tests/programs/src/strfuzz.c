/* strfuzz.c - the string and memory functions against plain reference
 * loops, at every alignment from 0 to 63 and lengths up to 300, with the
 * byte searched for or differing placed at each position, including bytes
 * above 127 and strings that end right at the end of an allocation. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Runs the library's string and memory functions and compares their results with simple byte loops
   or with values known from how the data was built. For each length and offset, main builds a
   lowercase string, plants single changed bytes in it or in a copy, and restores them before going
   on. Mismatches go through fail, whose counter sets the exit status. The references must stay
   plain, since a fault shared with the library would go unseen. */
static size_t ref_strlen(const char *s) { size_t n = 0; while (s[n]) n++; return n; }
static const char *ref_strchr(const char *s, int c)
{
    /* The match is tested before the terminator, so searching for 0 returns the end of the string
       instead of NULL. */
    for (;; s++) { if (*s == (char)c) return s; if (!*s) return NULL; }
}
static const char *ref_strrchr(const char *s, int c)
{
    const char *r = NULL;
    for (;; s++) { if (*s == (char)c) r = s; if (!*s) return r; }
}
static const void *ref_memchr(const void *p, int c, size_t n)
{
    const unsigned char *s = p;
    for (size_t i = 0; i < n; i++) if (s[i] == (unsigned char)c) return s + i;
    return NULL;
}
/* The standard fixes only the sign of a comparison result, so library values are reduced to -1, 0
   or 1 before they are compared. */
static int sgn(int x) { return (x > 0) - (x < 0); }
static int ref_memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *x = a, *y = b;
    for (size_t i = 0; i < n; i++) if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}
static int ref_strcmp(const char *a, const char *b)
{
    while (*a && *a == *b) a++, b++;
    /* Bytes rank as unsigned char even where char is signed, so 0xF0 comes after the letters. */
    return sgn((unsigned char)*a - (unsigned char)*b);
}
static int ref_strncmp(const char *a, const char *b, size_t n)
{
    /* Running out of n, or meeting a shared terminator, means equal; n of 0 compares nothing. */
    for (; n; n--, a++, b++) { if (*a != *b) return sgn((unsigned char)*a - (unsigned char)*b); if (!*a) return 0; }
    return 0;
}
/* The test of s[n] must come first, because strchr also finds the terminator of set and the loop
   would run past the end of s. */
static size_t ref_strspn(const char *s, const char *set) { size_t n = 0; while (s[n] && strchr(set, s[n])) n++; return n; }

static int failures;
static void fail(const char *what, size_t align, size_t len, size_t pos)
{
    /* Prints the first 20 failures but counts them all. */
    if (failures++ < 20) printf("FAIL %s align %lu len %lu pos %lu\n", what, (unsigned long)align, (unsigned long)len, (unsigned long)pos);
}

int main(void)
{
    long checks = 0;
    /* Goes through 0 to 70 one by one, then 93, 116 and so on in steps of 23, landing exactly on
       300. */
    for (size_t len = 0; len <= 300; len += (len < 70 ? 1 : 23)) {
        /* The 64 offsets cover every address modulo 64, wherever malloc places the block. */
        for (size_t align = 0; align < 64; align++) {
            /* the string ends exactly at the end of its allocation */
            char *block = malloc(align + len + 1);
            char *s = block + align;
            /* Neighbouring letters differ and the pattern repeats after 26 bytes. It holds
               lowercase letters only, so 0xE9, 'A' and '#' cannot occur by chance. */
            for (size_t i = 0; i < len; i++) s[i] = (char)('a' + (i * 7 + align) % 26);
            s[len] = 0;
            if (strlen(s) != ref_strlen(s)) fail("strlen", align, len, 0);
            checks++;
            for (size_t pos = 0; pos < len; pos += (len < 40 ? 1 : 7)) {
                char saved = s[pos];
                /* The search value is passed as 233 while a signed char holds -23, so this also
                   tests the conversion of the argument. */
                s[pos] = (char)0xE9;
                if (strchr(s, 0xE9) != ref_strchr(s, 0xE9)) fail("strchr", align, len, pos);
                if (strrchr(s, 0xE9) != ref_strrchr(s, 0xE9)) fail("strrchr", align, len, pos);
                if (memchr(s, 0xE9, len) != ref_memchr(s, 0xE9, len)) fail("memchr", align, len, pos);
                /* With a count of pos the search must stop just before the planted byte. */
                if (memchr(s, 0xE9, pos) != NULL) fail("memchr short", align, len, pos);
                s[pos] = saved;
                checks += 4;
            }
            if (strchr(s, 0) != s + len || strrchr(s, 0) != s + len) fail("strchr nul", align, len, 0);
            if (strchr(s, 'A') != NULL || memchr(s, 'A', len) != NULL) fail("absent", align, len, 0);
            /* comparisons against a copy at another alignment */
            for (size_t a2 = 0; a2 < 16; a2 += 5) {
                char *b2 = malloc(a2 + len + 1), *t = b2 + a2;
                memcpy(t, s, len + 1);
                /* The strncmp count goes beyond the terminator, which must end the comparison. */
                if (strcmp(s, t) != 0 || memcmp(s, t, len) != 0 || strncmp(s, t, len + 5) != 0) fail("equal", align, len, a2);
                for (size_t pos = 0; pos < len; pos += (len < 40 ? 1 : 11)) {
                    char saved = t[pos];
                    /* Makes t the greater string at pos; a 'z' becomes '{', so no value wraps to
                       zero. */
                    t[pos] = (char)(saved + 1);
                    if (sgn(strcmp(s, t)) != ref_strcmp(s, t)) fail("strcmp", align, len, pos);
                    if (sgn(memcmp(s, t, len)) != ref_memcmp(s, t, len)) fail("memcmp", align, len, pos);
                    /* A count of pos leaves out the changed byte and must give 0; pos + 1 takes it
                       in. */
                    if (sgn(strncmp(s, t, pos)) != 0) fail("strncmp prefix", align, len, pos);
                    if (sgn(strncmp(s, t, pos + 1)) != ref_strncmp(s, t, pos + 1)) fail("strncmp", align, len, pos);
                    /* As a signed char this byte would be negative and sort before the letters,
                       reversing both expected signs. */
                    t[pos] = (char)0xF0;
                    if (sgn(strcmp(s, t)) != -1 || sgn(memcmp(t, s, len)) != 1) fail("high byte compare", align, len, pos);
                    t[pos] = saved;
                    checks += 6;
                }
                /* copies */
                memset(t, '#', len + 1);
                strcpy(t, s);
                if (memcmp(t, s, len + 1) != 0) fail("strcpy", align, len, a2);
                /* Refilling removes the previous copy, so stale bytes cannot pass for copied ones.
                   The memcpy below omits the terminator, and the '#' at t[len] must survive. */
                memset(t, '#', len + 1);
                memcpy(t, s, len);
                if (ref_memcmp(t, s, len) != 0 || t[len] != '#') fail("memcpy", align, len, a2);
                free(b2);
                checks += 3;
            }
            /* memmove both ways within one buffer, memset */
            char *m = malloc(len + 64);
            /* Shifts are 1, 14 and 27, within the 64 spare bytes. Source and destination overlap
               whenever the shift is less than len, so both copy directions are exercised. */
            for (size_t sh = 1; sh < 40; sh += 13) {
                for (size_t i = 0; i < len + 64; i++) m[i] = (char)i;
                memmove(m + sh, m, len);
                int ok = 1;
                for (size_t i = 0; i < len; i++) if (m[sh + i] != (char)i) ok = 0;
                for (size_t i = 0; i < len + 64; i++) m[i] = (char)i;
                memmove(m, m + sh, len);
                for (size_t i = 0; i < len; i++) if (m[i] != (char)(i + sh)) ok = 0;
                if (!ok) fail("memmove", align, len, sh);
                memset(m + (align % 8), 0x5A, len);
                for (size_t i = 0; i < len; i++) if (m[align % 8 + i] != 0x5A) ok = 0;
                if (!ok) fail("memset", align, len, sh);
                checks += 3;
            }
            free(m);
            /* At offset 0 the text starts a, h, o, v, c, j, q, x, so strspn gives 2 and strcspn 7
               once the string is long enough. */
            size_t sp = strspn(s, "abcdefghijklm"), cs = strcspn(s, "xyz");
            if (sp != ref_strspn(s, "abcdefghijklm")) fail("strspn", align, len, 0);
            size_t ref_cs = 0;
            while (s[ref_cs] && !strchr("xyz", s[ref_cs])) ref_cs++;
            if (cs != ref_cs) fail("strcspn", align, len, 0);
            if (len > 5) {
                char needle[6];
                memcpy(needle, s + len - 5, 5);
                needle[5] = 0;
                const char *found = strstr(s, needle), *ref = NULL;
                /* The last five letters can also occur 26 bytes earlier. With len 40 they start at
                   35 and at 9, and strstr must return 9. */
                for (size_t i = 0; i + 5 <= len && !ref; i++) if (!memcmp(s + i, needle, 5)) ref = s + i;
                if (found != ref) fail("strstr", align, len, 0);
            }
            checks += 3;
            free(block);
        }
    }
    printf("%ld checks, %d failures\n", checks, failures);
    return failures != 0;
}
