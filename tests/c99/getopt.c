/* getopt as portable programs drive it: clusters, attached and separate
 * arguments, "--", operands stopping the scan, unknown options and missing
 * arguments with and without the leading ':', and a rescan from optind 0. */
#include <getopt.h>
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

static int verbose_flag;
static const struct option long_options[] = {
    {"verbose", no_argument, &verbose_flag, 1},
    {"level", required_argument, 0, 'l'},
    {"color", optional_argument, 0, 'c'},
    {"version", no_argument, 0, 'V'},
    {"help", no_argument, 0, 'h'},
    {0, 0, 0, 0},
};

struct LongCase {
    const char *args[6];
    const char *expect;        /* "l=3", "F" for a flag set, "?", ":", "c" */
    int final_optind;
    int last_index;            /* longindex of the last long option, -1 none */
};

static const struct LongCase long_cases[] = {
    {{"--level=3", "-q", 0}, "l=3 q", 3, 1},
    {{"--level", "4", "file", 0}, "l=4", 3, 1},
    {{"--lev=5", 0}, "l=5", 2, 1},                 /* a unique prefix */
    {{"--verb", 0}, "F", 2, 0},                    /* sets the flag, returns 0 */
    {{"--ver", 0}, "?", 2, -1},                    /* verbose or version */
    {{"--version", 0}, "V", 2, 3},                 /* exact although a prefix of none */
    {{"--nosuch", "-q", 0}, "? q", 3, -1},
    {{"--level", 0}, "?", 2, -1},                  /* missing argument */
    {{"--help=yes", 0}, "?", 2, -1},               /* takes no argument */
    {{"--color", "red", 0}, "c", 2, 2},            /* optional: only with '=' */
    {{"--color=red", 0}, "c=red", 2, 2},
    {{"-ql7", "--", "--help", 0}, "q l=7", 3, -1},
};

static void run_long(const struct LongCase *c, char *seen, size_t size, int *index)
{
    char *argv[8];
    int argc = 1;
    argv[0] = (char *)"prog";
    for (int i = 0; c->args[i]; ++i) argv[argc++] = (char *)c->args[i];
    argv[argc] = 0;
    optind = 0;
    opterr = 0;
    verbose_flag = 0;
    seen[0] = 0;
    *index = -1;
    int ch;
    while ((ch = getopt_long(argc, argv, "ql:", long_options, index)) != -1) {
        char one[64];
        if (ch == 0) snprintf(one, sizeof one, "%s", verbose_flag ? "F" : "0");
        else if (ch == '?' || ch == ':') snprintf(one, sizeof one, "%c", ch);
        else if (optarg) snprintf(one, sizeof one, "%c=%s", ch, optarg);
        else snprintf(one, sizeof one, "%c", ch);
        if (seen[0]) strncat(seen, " ", size - strlen(seen) - 1);
        strncat(seen, one, size - strlen(seen) - 1);
    }
}

int main(void)
{
    for (size_t i = 0; i < sizeof long_cases / sizeof long_cases[0]; ++i) {
        char seen[128];
        int index;
        run_long(&long_cases[i], seen, sizeof seen, &index);
        CHECK_STR(seen, long_cases[i].expect);
        CHECK_EQ(optind, long_cases[i].final_optind);
        CHECK_EQ(index, long_cases[i].last_index);
    }
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char seen[128];
        run(&cases[i], seen, sizeof seen);
        CHECK_STR(seen, cases[i].expect);
        CHECK_EQ(optind, cases[i].final_optind);
    }
    /* a scan left in the middle of a cluster starts again at optind 0 */
    char *argv[] = {(char *)"prog", (char *)"-ab", (char *)"-c", 0};
    optind = 0;
    CHECK_EQ(getopt(3, argv, "abc"), 'a');
    optind = 0;
    CHECK_EQ(getopt(3, argv, "abc"), 'a');
    CHECK_EQ(getopt(3, argv, "abc"), 'b');
    CHECK_EQ(getopt(3, argv, "abc"), 'c');
    CHECK_EQ(getopt(3, argv, "abc"), -1);
    CHECK_EQ(optind, 3);
    return TEST_DONE();
}
