/* regerror: the texts of every error number, from ZEPCRERR.MSG or the
 * built-in ones, cut to small buffers; unknown numbers; a message file
 * whose text replaces the built-in one. */
// zeptest: name=installed
// zeptest: name=builtin env=ZEPHOST_MSGDIR= env=DPATH=
#include <regex.h>
#include <string.h>
#include "harness.h"
#include "runtime/messages_sys.h"

static const char *const texts[17] = {
    0,
    "pattern not found",
    "invalid pattern",
    "invalid collating element",
    "invalid character class",
    "last character is \\",
    "invalid backreference number",
    "[] imbalance",
    "\\( \\) or ( ) imbalance",
    "\\{ \\} imbalence",
    "invalid \\{ \\} repetition",
    "invalid range expression",
    "out of memory",
    "*?+ not preceded by valid expression",
    "invalid multibyte character",
    "^ anchor not at beginning of pattern",
    "$ anchor not at end of pattern",
};

int main(void) {
    char buf[200];
    for (int e = 1; e <= 16; ++e) {
        size_t want = strlen(texts[e]) + 1;
        memset(buf, '#', sizeof buf);
        CHECK_EQ(regerror(e, 0, buf, sizeof buf), want);
        CHECK_STR(buf, texts[e]);
        /* Small buffers: the text cut and terminated, the full size returned. */
        memset(buf, '#', sizeof buf);
        CHECK_EQ(regerror(e, 0, buf, 4), want);
        CHECK_EQ(strlen(buf), 3);
        CHECK(memcmp(buf, texts[e], 3) == 0);
        CHECK_EQ(buf[4], '#');
        memset(buf, '#', sizeof buf);
        CHECK_EQ(regerror(e, 0, buf, 1), want);
        CHECK_EQ(buf[0], 0);
        CHECK_EQ(buf[1], '#');
        memset(buf, '#', sizeof buf);
        CHECK_EQ(regerror(e, 0, buf, 0), want);
        CHECK_EQ(buf[0], '#');
        CHECK_EQ(regerror(e, 0, 0, 0), want);
        /* Exactly enough room. */
        memset(buf, '#', sizeof buf);
        CHECK_EQ(regerror(e, 0, buf, want), want);
        CHECK_STR(buf, texts[e]);
        memset(buf, '#', sizeof buf);
        CHECK_EQ(regerror(e, 0, buf, want - 1), want);
        CHECK_EQ(strlen(buf), want - 2);
    }
    memset(buf, '#', sizeof buf);
    CHECK_EQ(regerror(12, 0, buf, 4), 14);
    CHECK_STR(buf, "out");
    CHECK_EQ(regerror(17, 0, buf, sizeof buf), 0);
    CHECK_EQ(regerror(0, 0, buf, sizeof buf), 0);
    CHECK_EQ(regerror(-1, 0, buf, sizeof buf), 0);

    /* A compiled expression's error through regerror. */
    regex_t re;
    int rc = regcomp(&re, "a\\{2", 0);
    CHECK_EQ(regerror(rc, &re, buf, sizeof buf), 16);
    CHECK_STR(buf, "\\{ \\} imbalence");

    /* A ZEPCRERR.MSG in the current directory replaces the texts it holds;
     * numbers it lacks keep the built-in text. */
    char dir[200];
    CHECK_EQ(ms_scratch_dir(dir, "regerror"), 0);
    unsigned char file[128];
    unsigned n = ms_one_message(file, "no room left");
    ms_put32(file + 16, 5312);
    char path[260];
    CHECK_EQ(ms_write_file(ms_join(path, dir, "/ZEPCRERR.MSG", 0), file, n), 0);
    char cwd[260];
    ms_getcwd(cwd, sizeof cwd);
    CHECK_EQ(ms_chdir(dir), 0);
    CHECK_EQ(regerror(12, 0, buf, sizeof buf), 13);
    CHECK_STR(buf, "no room left");
    CHECK_EQ(regerror(12, 0, buf, 4), 13);
    CHECK_STR(buf, "no ");
    CHECK_EQ(regerror(1, 0, buf, sizeof buf), 18);
    CHECK_STR(buf, "pattern not found");
    ms_chdir(cwd);
    ms_remove(path);
    ms_remove_dir(dir);
    return TEST_DONE();
}
