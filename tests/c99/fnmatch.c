/* fnmatch over a table of patterns, names and flags: stars, question
 * marks, brackets with ranges, negation, classes and escapes, the
 * FNM_PATHNAME, FNM_PERIOD, FNM_NOESCAPE, FNM_CASEFOLD and FNM_LEADING_DIR
 * rules, unclosed brackets and patterns whose stars must backtrack. */
#include <fnmatch.h>
#include <stdio.h>
#include "harness.h"

/* A pattern must cover the whole name: "a*b*c" fails on "aXXbYYcZ" because the Z is left over,
   while FNM_LEADING_DIR lets "dir" match "dir/file" since the rest starts with a slash. A ]
   straight after [ or [! is a member of the set, not its end. The row with five stars and a name
   without a b makes a matcher that retries every star take very long before it can say no. */
static const struct { const char *pattern, *name; int flags, result; } cases[] = {
    {"*", "", 0, 0},
    {"*", "anything", 0, 0},
    {"*.c", "main.c", 0, 0},
    {"*.c", "main.h", 0, FNM_NOMATCH},
    {"a?c", "abc", 0, 0},
    {"a?c", "ac", 0, FNM_NOMATCH},
    {"a*b*c", "aXXbYYc", 0, 0},
    {"a*b*c", "aXXbYYcZ", 0, FNM_NOMATCH},
    {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0, FNM_NOMATCH},
    {"[abc]x", "bx", 0, 0},
    {"[a-c]x", "dx", 0, FNM_NOMATCH},
    {"[!a-c]x", "dx", 0, 0},
    {"[^a-c]x", "ax", 0, FNM_NOMATCH},
    {"[]]", "]", 0, 0},
    {"[!]]", "a", 0, 0},
    {"[a-]", "-", 0, 0},
    {"[[:digit:]][[:alpha:]]", "7q", 0, 0},
    {"[[:upper:]]", "q", 0, FNM_NOMATCH},
    {"[[:space:][:punct:]]", ",", 0, 0},
    {"\\*", "*", 0, 0},
    {"\\*", "x", 0, FNM_NOMATCH},
    {"\\*", "\\abc", FNM_NOESCAPE, 0},          /* a backslash, then a star */
    {"\\*", "*", FNM_NOESCAPE, FNM_NOMATCH},
    {"\\\\x", "\\x", 0, 0},
    {"a\\", "a\\", FNM_NOESCAPE, 0},
    {"[\\]]", "]", 0, 0},
    {"[", "[", 0, 0},                           /* unclosed: itself */
    {"[ab", "[ab", 0, 0},
    {"[ab", "a", 0, FNM_NOMATCH},
    {"*/b", "a/b", 0, 0},
    {"*", "a/b", FNM_PATHNAME, FNM_NOMATCH},
    {"*/*", "a/b", FNM_PATHNAME, 0},
    {"a?b", "a/b", FNM_PATHNAME, FNM_NOMATCH},
    {"a[/]b", "a/b", FNM_PATHNAME, FNM_NOMATCH},
    {"*", ".hidden", FNM_PERIOD, FNM_NOMATCH},
    {".*", ".hidden", FNM_PERIOD, 0},
    {"?hidden", ".hidden", FNM_PERIOD, FNM_NOMATCH},
    {"*", ".hidden", 0, 0},
    {"a/*", "a/.b", FNM_PATHNAME | FNM_PERIOD, FNM_NOMATCH},
    {"a/*", "a/.b", FNM_PERIOD, 0},              /* only the name's start */
    {"README", "readme", FNM_CASEFOLD, 0},
    {"[A-C]*", "bee", FNM_CASEFOLD, 0},
    {"README", "readme", 0, FNM_NOMATCH},
    {"dir", "dir/file", FNM_LEADING_DIR, 0},
    {"dir", "dir/file", 0, FNM_NOMATCH},
    {"", "", 0, 0},
    {"", "x", 0, FNM_NOMATCH},
};

int main(void)
{
    /* The count comes from the table, so a new row is run without further changes. */
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        int got = fnmatch(cases[i].pattern, cases[i].name, cases[i].flags);
        /* The row is printed before the check fails, with its index counted from 0 and the flags
           as a plain number. */
        if (got != cases[i].result) printf("case %u: \"%s\" \"%s\" %d\n", (unsigned)i, cases[i].pattern, cases[i].name, cases[i].flags);
        /* The exact value is compared, so a nonzero result other than FNM_NOMATCH fails too. */
        CHECK_EQ(got, cases[i].result);
    }
    return TEST_DONE();
}
