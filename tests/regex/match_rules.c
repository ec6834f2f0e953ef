/* regcomp and regexec together: the rules of both syntaxes and of the
 * matcher, as (pattern, flags, subject, execution flags, expected result). */
#include <regex.h>
#include <string.h>
#include "harness.h"
#include "regex_util.h"

/* Checks what regexec stores into the caller's array, then runs a table of patterns against
   subjects and compares each outcome, written as text, with the expected text. The table rows go
   through ru_run, which takes the pattern, both sets of flags and the subject and leaves the
   result in a buffer. The array checks call regcomp and regexec directly: they fill the array with
   a known byte before a call and look for that value afterwards. Each compiled pattern is released
   before the same regex_t is compiled again. */
#define E REG_EXTENDED
#define I REG_ICASE
#define N REG_NEWLINE

/* cflags apply to the compile and eflags to the match, so REG_NOTBOL and REG_NOTEOL belong in the
   second set. expect lists start-end pairs in bytes, the whole match first and then each group in
   order; the end is exclusive. */
struct Case {
    const char *pattern;
    int cflags;
    const char *subject;
    int eflags;
    const char *expect;
};

/* Offsets count from the start of the subject: a*b on "xaab" gives 1-4. The longest match wins
   over the first alternative, so a|ab on "ab" gives 0-2. A repeated group reports its last pass:
   \(ab\)*c on "ababc" gives 2-4 for the group. The text -1--1 is -1 for both ends. It stands for a
   group that took no part, as in (a)|b on "b", and also for one that matched the empty string, as
   in () on "x". */
static const struct Case cases[] = {
    /* basic syntax */
    {"a*b", 0, "xaab", 0, "1-4"},
    {"a*b", 0, "xyz", 0, "nomatch"},
    {"abc", 0, "xxabcx", 0, "2-5"},
    {"a.c", 0, "abc", 0, "0-3"},
    {"\\(a\\)*b", 0, "aab", 0, "0-3 1-2"},
    {"\\(ab\\)*c", 0, "ababc", 0, "0-5 2-4"},
    {"a\\{2,3\\}", 0, "aaaa", 0, "0-3"},
    {"a\\{2,3\\}", 0, "xaay", 0, "1-3"},
    {"a\\{2,3\\}", 0, "a", 0, "nomatch"},
    {"a\\{2\\}", 0, "aaa", 0, "0-2"},
    {"a\\{0,\\}b", 0, "aaab", 0, "0-4"},
    {"\\{2\\}", 0, "x\\{2\\}", 0, "1-6"},
    {"*a", 0, "x*a", 0, "1-3"},
    {"\\(*a\\)", 0, "*a", 0, "0-2 0-2"},
    {"^*a", 0, "*a", 0, "0-2"},
    {"a$b", 0, "a$b", 0, "0-3"},
    {"a^b", 0, "a^b", 0, "0-3"},
    {"\\(^a\\)", 0, "a", 0, "0-1 0-1"},
    {"\\(^a\\)", 0, "ba", 0, "nomatch"},
    {"a\\|b", 0, "a|b", 0, "0-3"},
    {"a+?(){}", 0, "a+?(){}", 0, "0-7"},
    {"a**", 0, "aaa", 0, "0-3"},
    {"\\(a\\)\\1", 0, "xaa", 0, "1-3 1-2"},
    {"\\(a*\\)\\1b", 0, "b", 0, "0-1 -1--1"},
    {"\\(a*\\)\\1b", 0, "aaaab", 0, "0-5 0-2"},
    {"\\(a\\)\\(b\\)\\2\\1", 0, "abba", 0, "0-4 0-1 1-2"},
    {"a\\.c", 0, "abc", 0, "nomatch"},
    {"a\\.c", 0, "a.c", 0, "0-3"},
    {"\\$", 0, "a$", 0, "1-2"},
    {"$", 0, "ab", 0, "2-2"},
    {"^$", 0, "", 0, "0-0"},
    /* extended syntax */
    {"(a|ab)c?", E, "abx", 0, "0-2 0-2"},
    {"(a|ab)(c|bcd)", E, "abcd", 0, "0-4 0-1 1-4"},
    {"(a|ab)(c|bcd)(d*)", E, "abcd", 0, "0-4 0-1 1-4 -1--1"},
    {"(ab|abcd)", E, "abcde", 0, "0-4 0-4"},
    {"a|ab", E, "ab", 0, "0-2"},
    {"b*^b", E, "b", 0, "0-1"},
    {"x*^a", E, "xxa", 0, "nomatch"},
    {"a+", E, "caaa", 0, "1-4"},
    {"a?b", E, "b", 0, "0-1"},
    {"ab?c", E, "ac", 0, "0-2"},
    {"a+?", E, "aa", 0, "0-1"},
    {"a?+", E, "aa", 0, "0-1"},
    {"a*{2}", E, "aaa", 0, "0-3"},
    {"a{2}{3}", E, "aaaa", 0, "0-3"},
    {"a{2}*", E, "aaaaa", 0, "0-5"},
    {"a{2}*", E, "b", 0, "0-0"},
    {"a{2,}", E, "aaaa", 0, "0-4"},
    {"a{,3}", E, "a{,3}", 0, "0-5"},
    {"a{0}", E, "a{0}", 0, "0-4"},
    {"a{2", E, "a{2", 0, "0-3"},
    {"a{x}", E, "a{x}", 0, "0-4"},
    {"|a", E, "|a", 0, "0-2"},
    {"a|", E, "a|", 0, "0-2"},
    {"(a|)", E, "a|", 0, "0-2 0-2"},
    {"a||b", E, "|b", 0, "0-2"},
    {"a||b", E, "a", 0, "0-1"},
    {"^|b", E, "xb", 0, "0-0"},
    {"(^a|b)", E, "ba", 0, "0-1 0-1"},
    {"(a*)*b", E, "aab", 0, "0-3 0-2"},
    {"(a*)+b", E, "b", 0, "0-1 -1--1"},
    {"(a|b)*c", E, "abac", 0, "0-4 2-3"},
    {"(a*)ab", E, "aaab", 0, "0-4 0-2"},
    {"a*ab", E, "aaab", 0, "0-4"},
    {"()", E, "x", 0, "0-0 -1--1"},
    {"(a)|b", E, "b", 0, "0-1 -1--1"},
    {"x(a)?y", E, "xy", 0, "0-2 -1--1"},
    {"((a)b)+", E, "abab", 0, "0-4 2-4 2-3"},
    {"((ab){2}c)*", E, "ababcababc", 0, "0-10 5-10 7-9"},
    {"(a){2,3}", E, "aaaa", 0, "0-3 2-3"},
    {"\\(a\\)", E, "(a)", 0, "0-3"},
    {"a\\1", E, "a1", 0, "0-2"},
    {"(a$)", E, "a", 0, "0-1 0-1"},
    {"a$|b", E, "b", 0, "0-1"},
    {"a*|b", E, "x", 0, "0-0"},
    {"(a*|b)c", E, "xc", 0, "1-2 -1--1"},
    {"(b|a*)c", E, "xc", 0, "1-2 -1--1"},
    {"x|a*", E, "y", 0, "0-0"},
    /* brackets */
    {"[]a]", 0, "]", 0, "0-1"},
    {"[]a]*", 0, "a]a", 0, "0-3"},
    {"[^]a]", 0, "]ab", 0, "2-3"},
    {"[a-]", 0, "-", 0, "0-1"},
    {"[-a]", 0, "-", 0, "0-1"},
    {"[--/]*", 0, "-./", 0, "0-3"},
    {"[a-c]+", E, "xbcay", 0, "1-4"},
    {"[^a]", 0, "a", 0, "nomatch"},
    {"x[^a]", 0, "x", 0, "nomatch"},
    {"[^a]", 0, "\n", 0, "0-1"},
    {"[^a]", N, "\n", 0, "nomatch"},
    {"[[:alpha:]]*", 0, "ab1", 0, "0-2"},
    {"[[:digit:][:upper:]]+", E, "aB1Cd", 0, "1-4"},
    {"[[=a=]]", 0, "a", 0, "0-1"},
    {"[[.a.]-c]", 0, "b", 0, "0-1"},
    {"[[.-.]]", 0, "-", 0, "0-1"},
    {"[a[]", 0, "[", 0, "0-1"},
    {"[\\]", 0, "\\", 0, "0-1"},
    {"[.]", 0, "a.", 0, "1-2"},
    /* anchors and REG_NEWLINE */
    {"^a", 0, "ba", 0, "nomatch"},
    {"^a", N, "b\na", 0, "2-3"},
    {"^a", 0, "a", REG_NOTBOL, "nomatch"},
    {"^a", N, "b\na", REG_NOTBOL, "2-3"},
    {"^a", N, "a", REG_NOTBOL, "nomatch"},
    {"a$", 0, "a\nb", 0, "nomatch"},
    {"a$", N, "a\nb", 0, "0-1"},
    {"a$", 0, "a", REG_NOTEOL, "nomatch"},
    {"a$", N, "a\n", REG_NOTEOL, "0-1"},
    {"a.b", 0, "a\nb", 0, "0-3"},
    {"a.b", N, "a\nb", 0, "nomatch"},
    {"a.*", N, "ab\ncd", 0, "0-2"},
    {"(^b|c)", E | N, "a\nb", 0, "2-3 2-3"},
    /* empty matches */
    {"", 0, "b", 0, "0-0"},
    {"a*", 0, "b", 0, "0-0"},
    {"", 0, "", 0, "0-0"},
    /* REG_ICASE */
    {"ab", I, "xAB", 0, "1-3"},
    {"[a-c]", I, "B", 0, "0-1"},
    {"[^a]", I, "A", 0, "nomatch"},
    {"\\(a\\)\\1", I, "aA", 0, "0-2 0-1"},
    {"A{2}", E | I, "aA", 0, "0-2"},
    {"x[[:lower:]]", I, "xQ", 0, "0-2"},
    {"((a)|b)c", E, "bc", 0, "0-2 0-1 -1--1"},
    {"((a)|b)c", E, "ac", 0, "0-2 0-1 0-1"},
    {"(a|(b|c))d", E, "xcd", 0, "1-3 1-2 1-2"},
    {"(a|b(c|d)e)f", E, "bdef", 0, "0-4 0-3 1-2"},
    {"ab\\{2\\}", I, "xAbB", 0, "1-4"},
    /* all nine subexpressions */
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", E, "xabcdefghi", 0,
     "1-10 1-2 2-3 3-4 4-5 5-6 6-7 7-8 8-9 9-10"},
    {"\\(a\\)\\(\\(b\\)\\(c\\)*\\)d", 0, "abd", 0, "0-3 0-1 1-2 1-2 -1--1"},
};

/* What regexec writes into pmatch, and when. */
static void reporting(void) {
    regex_t re;
    regmatch_t m[12];
    /* This one program serves all calls up to the next regfree. On "ab" it matches 0-2, with group
       1 at 0-1 and group 2 at 1-2. */
    CHECK_EQ(regcomp(&re, "(a)(b)", E), 0);
    /* nmatch 1: only element 0 */
    memset(m, 0x11, sizeof m);
    CHECK_EQ(regexec(&re, "ab", 1, m, 0), 0);
    CHECK_EQ(m[0].rm_so, 0);
    CHECK_EQ(m[0].rm_eo, 2);
    CHECK_EQ(m[0].start_state, 0);
    CHECK_EQ(m[0].end_state, 0);
    /* Filling with 0x11 makes a four-byte field read 0x11111111, an offset that no match in so
       short a subject can give, so finding it shows that entry 1 was not written. */
    CHECK_EQ(m[1].rm_so, 0x11111111);
    /* entries from 10 on are not touched; unused groups are -1 */
    memset(m, 0x11, sizeof m);
    /* Twelve entries are offered, but results cover only the whole match and nine groups. Entries
       0 to 2 hold offsets, 3 to 9 get -1, and 10 and 11 keep the fill. The leading x moves group 2
       to 2-3. */
    CHECK_EQ(regexec(&re, "xab", 12, m, 0), 0);
    CHECK_EQ(m[2].rm_so, 2);
    CHECK_EQ(m[3].rm_so, -1);
    CHECK_EQ(m[9].rm_eo, -1);
    CHECK_EQ(m[10].rm_so, 0x11111111);
    CHECK_EQ(m[11].rm_eo, 0x11111111);
    /* nothing on failure */
    memset(m, 0x11, sizeof m);
    CHECK_EQ(regexec(&re, "ba", 12, m, 0), REG_NOMATCH);
    CHECK_EQ(m[0].rm_so, 0x11111111);
    /* nmatch 0 with a null array */
    CHECK_EQ(regexec(&re, "ab", 0, 0, 0), 0);
    regfree(&re);
    /* REG_NOSUB: nothing written, re_nsub 0 */
    CHECK_EQ(regcomp(&re, "(a)(b)", E | REG_NOSUB), 0);
    CHECK_EQ(re.re_nsub, 0);
    memset(m, 0x11, sizeof m);
    /* Three entries are offered and the match succeeds, yet not even entry 0 is written. A caller
       that compiles with REG_NOSUB must not read offsets afterwards. */
    CHECK_EQ(regexec(&re, "ab", 3, m, 0), 0);
    CHECK_EQ(m[0].rm_so, 0x11111111);
    regfree(&re);
    /* A regex_t compiled once serves any number of calls. */
    CHECK_EQ(regcomp(&re, "[0-9]+", E), 0);
    int found = 0;
    /* Odd i searches "ab12", which has digits, and even i searches "abc", which has none, so half
       of the 1000 calls succeed. Alternating the two would reveal a result carried over from the
       previous call. */
    for (int i = 0; i < 1000; ++i) found += regexec(&re, i & 1 ? "ab12" : "abc", 1, m, 0) == 0;
    CHECK_EQ(found, 500);
    regfree(&re);
}

int main(void) {
    reporting();
    char got[200];
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct Case *c = &cases[i];
        ru_run(c->pattern, c->cflags, c->subject, c->eflags, got);
        /* Only the pattern is written, and some patterns stand in several rows with other flags or
           subjects, so compare the printed result as well to find the row. */
        if (strcmp(got, c->expect) != 0) {
            th_write("case: ");
            th_write(c->pattern);
            th_write("\n");
        }
        CHECK_STR(got, c->expect);
    }
    return TEST_DONE();
}
