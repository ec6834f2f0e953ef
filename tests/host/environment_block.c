/* The environment at start-up: the host's environment block built from the
 * Linux environment, as _environ and getenv see it.  Empty strings (which
 * any parent may pass to execve) are left out without hiding what follows;
 * a string without "=" is kept in _environ, and getenv finds no value for
 * it.  The program runs itself with each environment of the table.  None
 * of them names "TZ" or "COMSPEC", which the host then adds (the machine's
 * zone, the command processor), as its system configuration would; those
 * entries are left out of the count. */
#include <stdlib.h>
#include <string.h>
#include "harness.h"
#include "runtime/messages_sys.h"

static char *const kEnv0[] = {"A=1", "", "B=2", "NOEQ", "C=3", 0};
static char *const kEnv1[] = {"", "X=1", 0};
static char *const kEnv2[] = {"", "", 0};
static char *const kEnv3[] = {"Y=", "", "", "Z=zz", "", 0};

static const struct {
    char *const *env;
    const char *seen[5];   /* _environ, in order */
} kCases[] = {
    {kEnv0, {"A=1", "B=2", "NOEQ", "C=3", 0}},
    {kEnv1, {"X=1", 0}},
    {kEnv2, {0}},
    {kEnv3, {"Y=", "Z=zz", 0}},
};

/* In the child: the vector, then getenv of every name with "=". */
static void check_case(unsigned i) {
    const char *const *seen = kCases[i].seen;
    unsigned n = 0;
    while (seen[n]) n++;
    const char *given[8];
    unsigned have = 0;
    for (char **e = _environ; e && *e; ++e)
        if (strncmp(*e, "TZ=", 3) != 0 && strncmp(*e, "COMSPEC=", 8) != 0 && have < 8) given[have++] = *e;
    CHECK_EQ(have, n);
    for (unsigned k = 0; k < n && k < have; ++k) CHECK_STR(given[k], seen[k]);
    for (unsigned k = 0; k < n; ++k) {
        const char *eq = strchr(seen[k], '=');
        char name[16];
        if (!eq) {
            CHECK(getenv(seen[k]) == NULL);   /* no "=": no value */
            continue;
        }
        memcpy(name, seen[k], (size_t)(eq - seen[k]));
        name[eq - seen[k]] = 0;
        const char *v = getenv(name);
        CHECK(v != NULL);
        if (v) CHECK_STR(v, eq + 1);
    }
}

int main(int argc, char **argv) {
    if (argc > 2 && strcmp(argv[1], "child") == 0) {
        check_case((unsigned)(argv[2][0] - '0'));
        return th_failed ? 1 : 0;
    }
    for (unsigned i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        char index[2] = {(char)('0' + i), 0};
        char *args[] = {argv[0], "child", index, 0};
        CHECK_EQ(ms_run_child(args, kCases[i].env, "."), 0);
    }
    return TEST_DONE();
}
