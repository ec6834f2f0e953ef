/* iconv: converter modules, translation tables (the generated ones and
 * fixtures written here), list and alias files, the two-step converter
 * through UCS-2 with its error and retry behaviour, double-byte input. */
#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <direct.h>
#include "harness.h"

/* Convert all of in (n bytes) with cd into out; the result of iconv. */
static size_t run(iconv_t cd, const char *in, size_t n, char *out, size_t room, size_t *in_used, size_t *out_used) {
    char *ip = (char *)in, *op = out;
    size_t il = n, ol = room;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    *in_used = n - il;
    *out_used = room - ol;
    CHECK(ip == in + *in_used);
    CHECK(op == out + *out_used);
    return r;
}

static void test_modules(void) {
    iconv_t to = iconv_open("UCS-2", "zep-850"), from = iconv_open("ZEP-850", "UCS-2");
    CHECK(to != (iconv_t)-1);
    CHECK(from != (iconv_t)-1);
    char all[256], wide[512], back[256];
    for (int i = 0; i < 256; ++i) all[i] = (char)i;
    size_t iu, ou;
    errno = 77;
    CHECK_EQ((long)run(to, all, 256, wide, sizeof wide, &iu, &ou), 0);
    CHECK_EQ(errno, 77);
    CHECK_EQ((long)ou, 512);
    unsigned short w;
    memcpy(&w, wide + 2 * 0x81, 2);
    CHECK_EQ(w, 0xFC); /* u with diaeresis */
    memcpy(&w, wide + 2 * 0xD5, 2);
    CHECK_EQ(w, 0x131); /* dotless i */
    CHECK_EQ((long)run(from, wide, 512, back, sizeof back, &iu, &ou), 0);
    CHECK(memcmp(all, back, 256) == 0);
    /* output full: what fits is written, errno 53 */
    CHECK_EQ((long)run(to, "abcdef", 6, wide, 5, &iu, &ou), -1);
    CHECK_EQ(errno, E2BIG);
    CHECK_EQ((long)iu, 2);
    CHECK_EQ((long)ou, 4);
    /* a character the code set does not have */
    unsigned short euro[2] = {'x', 0x20AC};
    CHECK_EQ((long)run(from, (char *)euro, 4, back, sizeof back, &iu, &ou), -1);
    CHECK_EQ(errno, EILSEQ);
    CHECK_EQ((long)iu, 2);
    /* odd UCS-2 input: incomplete */
    CHECK_EQ((long)run(from, "a\0b", 3, back, sizeof back, &iu, &ou), -1);
    CHECK_EQ(errno, EINVAL);
    CHECK_EQ((long)iu, 2);
    CHECK_EQ((long)iconv(to, NULL, NULL, NULL, NULL), 0);
    CHECK_EQ(iconv_close(to), 0);
    CHECK_EQ(iconv_close(from), 0);
    /* a list-file name for the same converter, and an alias of UCS-2 */
    iconv_t listed = iconv_open("UCS-2", "ibm850");
    CHECK(listed != (iconv_t)-1);
    if (listed != (iconv_t)-1) iconv_close(listed);
    iconv_t alias = iconv_open("ucs2", "ZEP-850");
    CHECK(alias != (iconv_t)-1);
    if (alias != (iconv_t)-1) {
        CHECK_EQ((long)run(alias, "\x81", 1, wide, sizeof wide, &iu, &ou), 0);
        memcpy(&w, wide, 2);
        CHECK_EQ(w, 0xFC);
        iconv_close(alias);
    }
}

static void test_double_byte(void) {
    iconv_t cd = iconv_open("UCS-2", "ZEP-932");
    CHECK(cd != (iconv_t)-1);
    const char text[] = "A\x82\xa0\x88\x9f";  /* A, hiragana a, a kanji */
    unsigned short wide[8];
    size_t iu, ou;
    CHECK_EQ((long)run(cd, text, 5, (char *)wide, sizeof wide, &iu, &ou), 0);
    CHECK_EQ((long)ou, 6);
    CHECK_EQ(wide[0], 'A');
    CHECK_EQ(wide[1], 0x3042);
    CHECK_EQ(wide[2], 0x4E9C);
    /* a lead byte at the end: incomplete, left in the input */
    CHECK_EQ((long)run(cd, "A\x82", 2, (char *)wide, sizeof wide, &iu, &ou), -1);
    CHECK_EQ(errno, EINVAL);
    CHECK_EQ((long)iu, 1);
    /* a pair with no character */
    CHECK_EQ((long)run(cd, "\x85\x40", 2, (char *)wide, sizeof wide, &iu, &ou), -1);
    CHECK_EQ(errno, EILSEQ);
    CHECK_EQ((long)iu, 0);
    iconv_close(cd);
}

static void test_two_step(void) {
    /* no direct converter between these: through UCS-2 */
    iconv_t cd = iconv_open("ZEP-866", "ZEP-850");
    CHECK(cd != (iconv_t)-1);
    if (cd == (iconv_t)-1) return;
    char out[64];
    size_t iu, ou;
    CHECK_EQ((long)run(cd, "plain", 5, out, sizeof out, &iu, &ou), 0);
    CHECK_EQ((long)ou, 5);
    /* a character the target lacks: 52 at its position; skipping it goes on */
    const char text[] = "ab\x81" "cd";  /* 0x81 is u-diaeresis in ZEP-850 */
    CHECK_EQ((long)run(cd, text, 5, out, sizeof out, &iu, &ou), -1);
    CHECK_EQ(errno, EILSEQ);
    CHECK_EQ((long)iu, 2);
    CHECK_EQ((long)ou, 2);
    CHECK_EQ((long)run(cd, text + 3, 2, out + 2, sizeof out - 2, &iu, &ou), 0);
    CHECK(memcmp(out, "abcd", 4) == 0);
    /* output full, then a retry: every character once */
    char small[8];
    CHECK_EQ((long)run(cd, "012345", 6, small, 4, &iu, &ou), -1);
    CHECK_EQ(errno, E2BIG);
    CHECK_EQ((long)iu, 4);
    CHECK_EQ((long)ou, 4);
    CHECK_EQ((long)run(cd, "45", 2, small + 4, 4, &iu, &ou), 0);
    CHECK(memcmp(small, "012345", 6) == 0);
    CHECK_EQ(iconv_close(cd), 0);
}

static void test_generated_tables(void) {
    iconv_t cd = iconv_open("ZEP-437", "ZEP-850");
    CHECK(cd != (iconv_t)-1);
    char out[8];
    size_t iu, ou;
    /* 0x81 is the same letter in both; 0xD5 (dotless i) is not in ZEP-437 */
    CHECK_EQ((long)run(cd, "a\x81\xd5z", 4, out, sizeof out, &iu, &ou), -1);
    CHECK_EQ(errno, EILSEQ);
    CHECK_EQ((long)iu, 2);
    CHECK(memcmp(out, "a\x81", 2) == 0);
    iconv_close(cd);
    /* a modifier: the table cannot take one */
    CHECK(iconv_open("ZEP-437@strict", "ZEP-850") == (iconv_t)-1);
    CHECK_EQ(errno, EINVAL);
}

/* ---- fixture tables ---------------------------------------------------------- */

static void write_table(const char *path, char kind, int check, int invalid, int subst, int sub_out,
                        int trigger, size_t length) {
    unsigned char t[288] = {0};
    t[0] = (unsigned char)kind; t[1] = (unsigned char)check; t[2] = (unsigned char)invalid;
    t[3] = (unsigned char)subst; t[4] = (unsigned char)sub_out; t[5] = (unsigned char)trigger;
    for (int i = 0; i < 256; ++i) t[32 + i] = (unsigned char)(i >= 'a' && i <= 'z' ? i - 32 : i);
    t[32 + '!'] = (unsigned char)invalid;
    t[32 + '*'] = (unsigned char)trigger;
    FILE *f = fopen(path, "wb");
    CHECK(f != NULL);
    if (!f) return;
    fwrite(t, 1, length, f);
    fclose(f);
}

static void test_fixture_tables(void) {
    _mkdir("fx1");
    _mkdir("fx1\\iconvTab");
    _mkdir("fx2");
    _mkdir("fx2\\iconvTab");
    write_table("fx1\\iconvTab\\ZP-A_ZP-B", 's', 0, 0, 0, 0, 0, 200);        /* short: skipped */
    write_table("fx1\\iconvTab\\ZP-A_ZP-C", 'x', 0, 0, 0, 0, 0, 288);        /* bad kind: skipped */
    write_table("fx2\\iconvTab\\ZP-A_ZP-B", 's', 0, 0, 0, 0, 0, 288);
    write_table("fx2\\iconvTab\\ZP-A_ZP-C", '2', 1, 0xFE, 1, '#', 0xFD, 288);
    _putenv("LOCPATH=fx1;;fx2");
    iconv_t plain = iconv_open("zp-b", "zp-a");
    CHECK(plain != (iconv_t)-1);
    char out[16];
    size_t iu, ou;
    CHECK_EQ((long)run(plain, "abcdefghij", 10, out, 4, &iu, &ou), -1);
    CHECK_EQ(errno, E2BIG);
    CHECK_EQ((long)iu, 4);
    CHECK(memcmp(out, "ABCD", 4) == 0);
    CHECK_EQ((long)iconv(plain, NULL, NULL, NULL, NULL), 0);
    CHECK_EQ(iconv_close(plain), 0);
    iconv_t checked = iconv_open("ZP-C", "ZP-A");
    CHECK(checked != (iconv_t)-1);
    CHECK_EQ((long)run(checked, "ab!cd", 5, out, sizeof out, &iu, &ou), -1);
    CHECK_EQ(errno, EILSEQ);
    CHECK_EQ((long)iu, 2);
    CHECK_EQ((long)run(checked, "a*b*", 4, out, sizeof out, &iu, &ou), 2);  /* two substitutions */
    CHECK(memcmp(out, "A#B#", 4) == 0);
    /* out of room where the next byte is invalid: 52 in advance */
    CHECK_EQ((long)run(checked, "ab!", 3, out, 2, &iu, &ou), -1);
    CHECK_EQ(errno, EILSEQ);
    CHECK_EQ(iconv_close(checked), 0);
    _putenv("LOCPATH=");
}

static void test_errors(void) {
    CHECK(iconv_open("NOSUCH-SET", "ALSO-NONE") == (iconv_t)-1);
    CHECK_EQ(errno, EINVAL);
    char name[300];
    memset(name, 'A', sizeof name - 1);
    name[sizeof name - 1] = 0;
    CHECK(iconv_open(name, "ZEP-850") == (iconv_t)-1);
    char *ip = name, *op = name;
    size_t il = 1, ol = 1;
    errno = 0;
    CHECK_EQ((long)iconv((iconv_t)-1, &ip, &il, &op, &ol), -1);
    CHECK_EQ(errno, EBADF);
    CHECK_EQ(iconv_close((iconv_t)-1), -1);
    CHECK_EQ(errno, EBADF);
    CHECK_EQ(iconv_close(NULL), -1);
}

int main(void) {
    test_modules();
    test_double_byte();
    test_two_step();
    test_generated_tables();
    test_fixture_tables();
    test_errors();
    return TEST_DONE();
}
