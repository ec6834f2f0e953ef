/* Bad input gets a defined result: random malformed patterns, patterns of
 * 64 KiB, subjects of 16 MiB, damaged programs, and patterns whose
 * backtracking would overflow the stack or run for ages, which end with
 * REG_ESPACE. */
#include <regex.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

/* Drives regcomp and regexec to their limits and checks that they return instead of crashing or
   hanging. The random part tallies broken rules over all its rounds and checks the totals at the
   end, while the other parts check each call against one expected result. Each part compiles its
   own expressions and frees those that compiled. The generator starts from a fixed seed, so every
   run produces the same patterns and a failing round can be repeated. */
static unsigned seed = 12345;
/* A linear congruential step modulo 2^32. The upper 16 bits are returned, 0 to 65535, because the
   low bits of such a generator repeat after short periods. */
static unsigned next_random(void) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
}

/* Random patterns over the special characters: regcomp returns 0 or an
 * error number with no program left; regexec returns 0 or 1. */
static void random_patterns(void) {
    static const char alphabet[] = "\\()[]{}*+?|^$.-:=,0129ab\n";
    static const char *const subjects[] = {"", "a", "ab{1}", "(a|b)*[x]", "aaaaaaaabbbb\n\\b^$"};
    static const int flags[] = {0, REG_EXTENDED, REG_ICASE | REG_NEWLINE, REG_EXTENDED | REG_NEWLINE};
    int bad_compile = 0, bad_exec = 0, compiled = 0;
    for (int round = 0; round < 20000; ++round) {
        char pattern[16];
        /* At most 14 characters, so the terminator always fits in pattern[16]. */
        int n = (int)(next_random() % 15);
        /* The - 1 keeps the alphabet's own terminating zero out of the patterns. */
        for (int i = 0; i < n; ++i) pattern[i] = alphabet[next_random() % (sizeof alphabet - 1)];
        pattern[n] = 0;
        regex_t re;
        int rc = regcomp(&re, pattern, flags[round % 4]);
        if (rc == 0) {
            compiled++;
            if (!re.code || re.code[re.code_length - 1] != 31) bad_compile++;
            for (unsigned s = 0; s < sizeof subjects / sizeof subjects[0]; ++s) {
                regmatch_t m[10];
                /* The execution flags are 0, 0x100, 0x200 or 0x300, chosen anew for each subject. */
                int r = regexec(&re, subjects[s], 10, m, (int)(next_random() % 4) << 8);
                if (r != 0 && r != REG_NOMATCH) bad_exec++;
                if (r == 0 && (m[0].rm_so < 0 || m[0].rm_eo < m[0].rm_so ||
                               m[0].rm_eo > (int)strlen(subjects[s])))
                    bad_exec++;
            }
            regfree(&re);
        } else if (rc < 3 || rc > 16 || rc == 15 || re.code != 0 || re.erroffset < 0 || re.erroffset > n) {
            /* A failed compile must return 3 to 14 or 16, leave code null and set erroffset within
               0..n. The value n is allowed because an error may be noticed only at the terminator. */
            bad_compile++;
        }
    }
    CHECK_EQ(bad_compile, 0);
    CHECK_EQ(bad_exec, 0);
    /* Without this, a regcomp that refused nearly everything would pass with regexec hardly tried. */
    CHECK(compiled > 1000);
}

/* Returns count copies of unit followed by tail, in memory the caller frees. The t + 1 also copies
   the terminator. */
static char *repeated(const char *unit, size_t count, const char *tail) {
    size_t u = strlen(unit), t = strlen(tail);
    char *s = malloc(u * count + t + 1);
    for (size_t i = 0; i < count; ++i) memcpy(s + i * u, unit, u);
    memcpy(s + u * count, tail, t + 1);
    return s;
}

static int compile_result(const char *pattern, int cflags, int *offset) {
    regex_t re;
    int rc = regcomp(&re, pattern, cflags);
    *offset = re.erroffset;
    /* Only a successful compile leaves a program to free. */
    if (rc == 0) regfree(&re);
    return rc;
}

static void long_patterns(void) {
    int offset;
    char *p = repeated("a", 65536, "");
    regex_t re;
    CHECK_EQ(regcomp(&re, p, 0), 0);
    CHECK_EQ(regexec(&re, p, 0, 0, 0), 0);
    /* One character short: 65535 letters against a pattern that needs 65536. */
    CHECK_EQ(regexec(&re, p + 1, 0, 0, 0), REG_NOMATCH);
    regfree(&re);
    free(p);
    /* 21845 units of 3 characters plus the final "c" make 65536; a match on "c" has to pass over
       every earlier alternative. */
    p = repeated("ab|", 21845, "c");
    CHECK_EQ(regcomp(&re, p, REG_EXTENDED), 0);
    regmatch_t m[1];
    CHECK_EQ(regexec(&re, "xxc", 1, m, 0), 0);
    CHECK_EQ(m[0].rm_so, 2);
    regfree(&re);
    free(p);
    p = repeated("a*", 32768, "");
    CHECK_EQ(compile_result(p, 0, &offset), 0);
    free(p);
    p = repeated("(", 65536, "");
    CHECK_EQ(compile_result(p, REG_EXTENDED, &offset), REG_EPAREN);
    /* The tenth parenthesis, at index 9, is refused, so the nesting never gets deeper. */
    CHECK_EQ(offset, 9);
    free(p);
    p = repeated("[", 65536, "");
    CHECK_EQ(compile_result(p, 0, &offset), REG_EBRACK);
    free(p);
    /* An odd count: the backslashes pair up as escaped backslashes and the last one, at 65534, has
       nothing to escape. */
    p = repeated("\\", 65535, "");
    CHECK_EQ(compile_result(p, 0, &offset), REG_EESCAPE);
    CHECK_EQ(offset, 65534);
    free(p);
    p = repeated("[[:alpha:]x-z]", 4681, "");
    CHECK_EQ(compile_result(p, REG_ICASE, &offset), 0);
    free(p);
    /* An alternative too long for the 16-bit distance of its ALT. */
    p = repeated("a", 65536, "|b");
    CHECK_EQ(compile_result(p, REG_EXTENDED, &offset), REG_ESPACE);
    /* The error offset is that of the "|", just after the 65536 letters. */
    CHECK_EQ(offset, 65536);
    free(p);
}

enum { BIG = 16 << 20 };

static void long_subjects(void) {
    char *s = malloc(BIG + 1);
    memset(s, 'x', BIG);
    s[BIG] = 0;
    /* Only the 6 letters are copied, over the last x's, so the terminator at s[BIG] stays. */
    memcpy(s + BIG - 6, "needle", 6);
    regex_t re;
    regmatch_t m[2];
    CHECK_EQ(regcomp(&re, "needle", 0), 0);
    CHECK_EQ(regexec(&re, s, 1, m, 0), 0);
    CHECK_EQ(m[0].rm_so, BIG - 6);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "needles", 0), 0);
    /* The whole of "needle" matches at the very end, then the missing "s" meets the terminator. */
    CHECK_EQ(regexec(&re, s, 1, m, 0), REG_NOMATCH);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "^x*needle$", 0), 0);
    CHECK_EQ(regexec(&re, s, 1, m, 0), 0);
    CHECK_EQ(m[0].rm_eo, BIG);
    regfree(&re);
    CHECK_EQ(regcomp(&re, ".*e", 0), 0);
    CHECK_EQ(regexec(&re, s, 1, m, 0), 0);
    /* The greedy ".*" runs to the end and gives back one character for the final "e". */
    CHECK_EQ(m[0].rm_eo, BIG);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "[0-9]+", REG_EXTENDED), 0);
    CHECK_EQ(regexec(&re, s, 1, m, 0), REG_NOMATCH);
    regfree(&re);
    /* Backtracking that is quadratic in the subject ends at the step bound. */
    CHECK_EQ(regcomp(&re, "x*y", 0), 0);
    /* From each start x* takes all remaining x's and gives them back one by one looking for a "y";
       over 16777210 x's that would be about 1.4 * 10^14 steps. */
    CHECK_EQ(regexec(&re, s, 1, m, 0), REG_ESPACE);
    regfree(&re);
    /* A repeated group recurses once per iteration: the depth bound. */
    CHECK_EQ(regcomp(&re, "(x)*", REG_EXTENDED), 0);
    CHECK_EQ(regexec(&re, s, 2, m, 0), REG_ESPACE);
    regfree(&re);
    free(s);
}

/* Nested repetitions and alternations that do not match. */
static volatile int thread_result = -1;
/* arg is the subject, which must stay allocated until thread_result is set. The initial -1 there
   means that no result has arrived yet. */
static void deep_in_thread(void *arg) {
    regex_t re;
    regcomp(&re, "(a|b)*c", REG_EXTENDED);
    thread_result = regexec(&re, (const char *)arg, 0, 0, 0);
    regfree(&re);
}

static void pathological(void) {
    /* A million characters without a "c", so no attempt can succeed. */
    char *s = repeated("ab", 500000, "");
    regex_t re;
    CHECK_EQ(regcomp(&re, "(a|b)*c", REG_EXTENDED), 0);
    CHECK_EQ(regexec(&re, s, 0, 0, 0), REG_ESPACE);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "((a*)*b*)*c", REG_EXTENDED), 0);
    CHECK_EQ(regexec(&re, s, 0, 0, 0), REG_ESPACE);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "\\(\\(a*\\)*\\)*c", 0), 0);
    /* A short subject is enough here: the ways to divide the a's between the nested stars grow
       exponentially with their number. */
    CHECK_EQ(regexec(&re, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0, 0, 0), REG_ESPACE);
    regfree(&re);
    /* The same on a thread with a 64 KiB stack: the bound follows the
     * thread's own stack. */
    CHECK(_beginthread(deep_in_thread, 0, 65536, s) > 0);
    /* Polls for at least a minute before giving up; a thread that never reports leaves -1 and
       fails the next check. */
    for (int i = 0; i < 6000 && thread_result < 0; ++i) DosSleep(10);
    CHECK_EQ(thread_result, REG_ESPACE);
    free(s);
}

/* A damaged program: regexec reports it instead of following it. */
static void damaged(void) {
    static const unsigned char bad_ops[] = {0, 21, 30, 0x21, 0x41, 0x7F};
    for (unsigned i = 0; i < sizeof bad_ops; ++i) {
        regex_t re;
        /* Compiled afresh for each value, since the damage is written into the program itself. */
        CHECK_EQ(regcomp(&re, "ab", 0), 0);
        re.code[0] = bad_ops[i];
        CHECK_EQ(regexec(&re, "ab", 0, 0, 0), REG_BADPAT);
        regfree(&re);
    }
    regex_t re;
    CHECK_EQ(regcomp(&re, "(a)", REG_EXTENDED), 0);
    /* Only the operand is changed; the opcode before it stays valid, so the group number itself
       has to be checked. */
    re.code[1] = 12;   /* group 12 */
    CHECK_EQ(regexec(&re, "a", 0, 0, 0), REG_BADPAT);
    regfree(&re);
}

int main(void) {
    random_patterns();
    long_patterns();
    long_subjects();
    pathological();
    damaged();
    return TEST_DONE();
}
