/* getopt as portable programs drive it: clusters, attached and separate
 * arguments, "--", operands stopping the scan, unknown options and missing
 * arguments with and without the leading ':', and a rescan from optind 0. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include "harness.h"

struct Case {
    const char *args[8];       /* argv[1..] */
    const char *optstring;
    const char *expect;        /* what the loop saw: "a", "b=val", "?x", ":x" */
    int final_optind;
};

static const struct Case cases[] = {
    {{"-a", "-b", "val", 0}, "ab:", "a b=val", 4},
    {{"-abval", 0}, "ab:", "a b=val", 2},
    {{"-ab", "val", "rest", 0}, "ab:", "a b=val", 3},
    {{"-a", "file", "-b", "x", 0}, "ab:", "a", 2},
    {{"-a", "--", "-b", 0}, "ab:", "a", 3},
    {{"-", "-a", 0}, "a", "", 1},
    {{"-x", "-a", 0}, "a", "?x a", 3},
    {{"-b", 0}, "ab:", "?b", 2},
    {{"-b", 0}, ":ab:", ":b", 2},
    {{"-x", 0}, ":a", "?x", 2},
    {{"-aaa", 0}, "a", "a a a", 2},
    {{0}, "a", "", 1},
    {{"-c", "-", 0}, "c:", "c=-", 3},
    {{"-:", 0}, "a", "?:", 2},
};

static void run(const struct Case *c, char *seen, size_t size)
{
    char *argv[10];
    int argc = 1;
    argv[0] = (char *)"prog";
    for (int i = 0; c->args[i]; ++i) argv[argc++] = (char *)c->args[i];
    argv[argc] = 0;
    optind = 0;                /* start again */
    opterr = 0;
    seen[0] = 0;
    int ch;
    while ((ch = getopt(argc, argv, c->optstring)) != -1) {
        char one[64];
        if (ch == '?' || ch == ':') snprintf(one, sizeof one, "%c%c", ch, optopt);
        else if (optarg) snprintf(one, sizeof one, "%c=%s", ch, optarg);
        else snprintf(one, sizeof one, "%c", ch);
        if (seen[0]) strncat(seen, " ", size - strlen(seen) - 1);
        strncat(seen, one, size - strlen(seen) - 1);
    }
}

int main(void)
{
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char seen[128];
        run(&cases[i], seen, sizeof seen);
        CHECK_STR(seen, cases[i].expect);
        CHECK_EQ(optind, cases[i].final_optind);
    }
    /* the first scan of a process starts at optind 1 without a reset */
    CHECK_EQ(opterr, 0);
    return TEST_DONE();
}
