/* regcomp's errors: every error number with the offset at which it is
 * reported, and what a failed compile leaves in the regex_t. */
#include <regex.h>
#include <string.h>
#include "harness.h"
#include "regex_util.h"

#define E REG_EXTENDED

struct Case {
    const char *pattern;
    int cflags;
    const char *expect;   /* "error N@offset", or the match of the pattern on itself */
};

static const struct Case cases[] = {
    /* intervals */
    {"a\\{3,2\\}", 0, "error 10@1"},
    {"a\\{2", 0, "error 9@1"},
    {"a\\{2,x\\}", 0, "error 9@1"},
    {"a\\{\\}", 0, "error 10@1"},
    {"a\\{x\\}", 0, "error 10@1"},
    {"a\\{0\\}", 0, "error 10@1"},
    {"a\\{0,0\\}", 0, "error 10@1"},
    {"a\\{256\\}", 0, "error 10@1"},
    {"a\\{1,256\\}", 0, "error 10@1"},
    {"a\\{300,\\}", 0, "error 10@1"},
    {"a\\{99999999999\\}", 0, "error 10@1"},
    {"a\\{2\\}*", 0, "error 10@1"},
    {"a*\\{2\\}", 0, "error 10@2"},
    {"a\\{2\\}\\{3\\}", 0, "error 10@6"},
    {"{2}", E, "error 10@0"},
    {"a|{2}", E, "error 10@2"},
    {"({1,2})", E, "error 10@1"},
    /* repetitions with nothing before them */
    {"*a", E, "error 13@0"},
    {"a|*b", E, "error 13@2"},
    {"(*a)", E, "error 13@1"},
    {"^*", E, "error 13@1"},
    {"a$+", E, "error 13@2"},
    {"?", E, "error 13@0"},
    /* escapes and back references */
    {"a\\", 0, "error 5@1"},
    {"a\\", E, "error 5@1"},
    {"\\(a\\)\\2", 0, "error 6@5"},
    {"\\1", 0, "error 6@0"},
    {"\\(a\\1\\)", 0, "error 6@3"},
    /* groups */
    {"\\(a", 0, "error 8@0"},
    {"a\\)", 0, "error 8@1"},
    {"(a", E, "error 8@0"},
    {"(a(b)", E, "error 8@0"},
    {"a)", E, "error 8@1"},
    {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(", 0, "error 8@18"},
    {"((((((((((", E, "error 8@9"},
    /* brackets */
    {"[a", 0, "error 7@0"},
    {"x[]", 0, "error 7@1"},
    {"[^", E, "error 7@0"},
    {"[b-a]", 0, "error 11@1"},
    {"[a-c-e]", 0, "error 11@4"},
    {"[[:alpha:]-z]", 0, "error 11@10"},
    {"[a-[:alpha:]]", 0, "error 11@1"},
    {"[[:nope:]]", 0, "error 4@1"},
    {"[[::]]", 0, "error 4@1"},
    {"[[:abcdefghijklmnopqrstuvwxyzabcdef:]]", 0, "error 4@1"},
    {"[[:alpha:", 0, "error 7@0"},
    {"[[=ab=]]", 0, "error 3@1"},
    {"[[.ab.]]", 0, "error 3@1"},
    {"[[==]]", 0, "error 3@1"},
    {"[[=a]", 0, "error 3@1"},
    /* the $ anchor in the extended syntax */
    {"a$b", E, "error 16@1"},
    {"a$(b)", E, "error 16@1"},
    {"$$", E, "error 16@0"},
    {"a$.", E, "error 16@1"},
    {"a$[b]", E, "error 16@1"},
    {"a$^", E, "error 16@1"},
    {"a$\\b", E, "error 16@1"},
    {"(a$)b", E, "nomatch"},
    {"a$b", 0, "0-3"},
};

int main(void) {
    char got[200];
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct Case *c = &cases[i];
        ru_run(c->pattern, c->cflags, c->pattern, 0, got);
        if (strcmp(got, c->expect) != 0) {
            th_write("case: ");
            th_write(c->pattern);
            th_write("\n");
        }
        CHECK_STR(got, c->expect);
    }

    /* A failed compile leaves no program; regexec and regfree accept it. */
    regex_t re;
    memset(&re, 0x5A, sizeof re);
    CHECK_EQ(regcomp(&re, "a\\{2", 0), REG_EBRACE);
    CHECK(re.code == 0);
    CHECK_EQ(re.re_nsub, 0);
    CHECK_EQ(re.cflags, 0);
    CHECK_EQ(regexec(&re, "aa", 0, 0, 0), REG_BADPAT);
    CHECK_EQ(regfree(&re), 0);
    CHECK(re.code == 0);

    /* Nine groups are allowed. */
    CHECK_EQ(regcomp(&re, "(a)(b)(c)(d)(e)(f)(g)(h)(i)", E), 0);
    CHECK_EQ(re.re_nsub, 9);
    regfree(&re);

    /* Null arguments get a defined result. */
    CHECK_EQ(regcomp(&re, 0, 0), REG_BADPAT);
    CHECK(re.code == 0);
    CHECK_EQ(regcomp(0, "a", 0), REG_BADPAT);
    CHECK_EQ(regexec(0, "a", 0, 0, 0), REG_BADPAT);
    CHECK_EQ(regcomp(&re, "a", 0), 0);
    CHECK_EQ(regexec(&re, 0, 0, 0, 0), REG_BADPAT);
    regfree(&re);
    CHECK_EQ(regfree(0), 0);
    return TEST_DONE();
}
