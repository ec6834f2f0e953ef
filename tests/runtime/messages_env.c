/* Where the message file is found: the current directory, then each
 * directory of DPATH, then the data directory (ZEPHOST_MSGDIR replaces the
 * library's own for tests).  Each case runs this program again with its own
 * environment and working directory; the child compares strerror(ENOMEM)
 * and _strerror("x") with the texts it is given. */
#include <errno.h>
#include <string.h>
#include "harness.h"
#include "messages_sys.h"

/* VRTA.MSG holding message 5013 = text. */
static void write_vrta(const char *dir, const char *name, const char *text) {
    unsigned char f[128];
    unsigned n = ms_one_message(f, text);
    char path[200];
    CHECK_EQ(ms_write_file(ms_join(path, dir, "/", name), f, n), 0);
}

static int child(const char *text, const char *with_prefix) {
    CHECK_STR(strerror(ENOMEM), text);
    errno = ENOMEM;
    CHECK_STR(_strerror("x"), with_prefix);
    return TEST_DONE();
}

struct EnvCase {
    const char *cwd;    /* a, b, c, d, e: scratch directories below */
    const char *dpath;  /* with @ standing for the scratch root in host form */
    const char *msgdir; /* 0: not set; with @ as above */
    const char *text;   /* expected strerror(ENOMEM) */
};

/* Scratch layout: a/ empty; b/VRTA.MSG "from b"; c/vrta.msg "from c";
 * d/VRTA.MSG "from d"; e/VRTA.MSG "from e". */
static const struct EnvCase kEnvCases[] = {
    {"a", "", "/nonexistent-zepmsg", "Message file not found."},
    {"a", "", "", "Message file not found."},
    {"a", 0, 0, "Not enough memory."},
    {"a", "", "@\\e", "from e"},
    {"a", "@\\a;@\\d", "@\\e", "from d"},
    {"a", ";@\\none;;@\\c;@\\d", "@\\e", "from c"},
    {"b", "@\\d", "@\\e", "from b"},
    {"a", "@\\c\\", "@\\e", "from c"},
    {"a", "@\\a;@\\missing", "@\\e", "from e"},
};

/* Replace each @ by root written as C:\tmp\... */
static void host_form(char *out, const char *pattern, const char *root) {
    out[0] = 0;
    for (const char *p = pattern; *p; ++p) {
        if (*p == '@') {
            ms_append(out, "C:");
            ms_append(out, root);
        } else {
            char s[2] = {*p, 0};
            ms_append(out, s);
        }
    }
    for (char *p = out; *p; ++p)
        if (*p == '/') *p = '\\';
}

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "child") == 0) return child(argv[2], argv[3]);

    char root[120], dir[200];
    CHECK_EQ(ms_scratch_dir(root, "env"), 0);
    static const char *const subdirs[] = {"a", "b", "c", "d", "e"};
    for (unsigned i = 0; i < 5; ++i) CHECK_EQ(ms_sys(MS_MKDIR, (long)ms_join(dir, root, "/", subdirs[i]), 0755, 0), 0);
    write_vrta(ms_join(dir, root, "/b", 0), "VRTA.MSG", "from b");
    write_vrta(ms_join(dir, root, "/c", 0), "vrta.msg", "from c");
    write_vrta(ms_join(dir, root, "/d", 0), "VRTA.MSG", "from d");
    write_vrta(ms_join(dir, root, "/e", 0), "VRTA.MSG", "from e");

    for (unsigned i = 0; i < sizeof kEnvCases / sizeof kEnvCases[0]; ++i) {
        const struct EnvCase *c = &kEnvCases[i];
        char dpath[400], msgdir[300], with_prefix[200], cwd[200];
        char *env[3];
        int k = 0;
        if (c->dpath) {
            ms_join(dpath, "DPATH=", "", 0);
            host_form(dpath + 6, c->dpath, root);
            env[k++] = dpath;
        }
        if (c->msgdir) {
            ms_join(msgdir, "ZEPHOST_MSGDIR=", "", 0);
            host_form(msgdir + 15, c->msgdir, root);
            env[k++] = msgdir;
        }
        env[k] = 0;
        ms_join(with_prefix, "x: ", c->text, "\n");
        char *args[] = {argv[0], (char *)"child", (char *)c->text, with_prefix, 0};
        int code = ms_run_child(args, env, ms_join(cwd, root, "/", c->cwd));
        if (code != 0) {
            char num[24];
            th_write("   in environment case ");
            th_write(th_num(i, num));
            th_write("\n");
        }
        CHECK_EQ(code, 0);
    }

    static const char *const files[] = {"b/VRTA.MSG", "c/vrta.msg", "d/VRTA.MSG", "e/VRTA.MSG"};
    for (unsigned i = 0; i < 4; ++i) ms_remove(ms_join(dir, root, "/", files[i]));
    for (unsigned i = 0; i < 5; ++i) ms_remove_dir(ms_join(dir, root, "/", subdirs[i]));
    ms_remove_dir(root);
    return TEST_DONE();
}
