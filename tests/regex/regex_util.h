/* regex_util.h - the regular-expression tests' helpers: a match described
 * as text ("so-eo" for \0, then one "so-eo" per subexpression up to
 * re_nsub, -1--1 for an unset one), and a compile-and-run shortcut. */
#ifndef REGEX_UTIL_H
#define REGEX_UTIL_H
#include <regex.h>
#include <string.h>
#include "harness.h"

static void ru_append(char *dst, const char *s) { strcpy(dst + strlen(dst), s); }

/* The offsets of m[0..count-1] as text. */
static void ru_offsets(const regmatch_t *m, int count, char *out) {
    char num[24];
    out[0] = 0;
    for (int i = 0; i < count; ++i) {
        if (i) ru_append(out, " ");
        ru_append(out, th_num(m[i].rm_so, num));
        ru_append(out, "-");
        ru_append(out, th_num(m[i].rm_eo, num));
    }
}

/* Compile, run and describe: "error N@O" for a compile error, "nomatch",
 * "rc N" for another result, else the offsets. */
static void ru_run(const char *pattern, int cflags, const char *subject, int eflags, char *out) {
    regex_t re;
    regmatch_t m[10];
    char num[24];
    int rc = regcomp(&re, pattern, cflags);
    if (rc) {
        strcpy(out, "error ");
        ru_append(out, th_num(rc, num));
        ru_append(out, "@");
        ru_append(out, th_num(re.erroffset, num));
        return;
    }
    rc = regexec(&re, subject, 10, m, eflags);
    if (rc == REG_NOMATCH) strcpy(out, "nomatch");
    else if (rc) {
        strcpy(out, "rc ");
        ru_append(out, th_num(rc, num));
    } else {
        ru_offsets(m, re.re_nsub + 1, out);
    }
    regfree(&re);
}
#endif
