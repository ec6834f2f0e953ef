/* The engine in the built-in double-byte locale (code page 932): MBCHAR
 * and ANY_MB, start positions and brackets that never split a character,
 * backing off over whole characters, and invalid sequences. */
// zeptest: name=cp932 env=ZEPHOST_CODEPAGE=932
#include <regex.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"
#include "regex_util.h"

#define E REG_EXTENDED
#define I REG_ICASE

/* \x82\xa0 and \x82\xa1: double-byte characters; \x88b: a lead byte with
 * the trail byte "b"; \x88\x88: a trail byte in the lead-byte range. */
struct Case {
    const char *pattern;
    int cflags;
    const char *subject;
    const char *expect;
};

static const struct Case cases[] = {
    {".", 0, "\x82\xa0", "0-2"},
    {"a.b", 0, "a\x82\xa0" "b", "0-4"},
    {".*", 0, "\x82\xa0\x82\xa1", "0-4"},
    {"\x82\xa0*x", 0, "\x82\xa0\x82\xa0x", "0-5"},
    {"\x82\xa0+", E, "x\x82\xa0\x82\xa0", "1-5"},
    {"\x82\xa1", 0, "\x82\xa0\x82\xa1", "2-4"},
    /* no match inside a character */
    {"b", 0, "\x88" "b", "nomatch"},
    {"[b]", 0, "\x88" "b", "nomatch"},
    {"\xa0", 0, "\x82\xa0", "nomatch"},
    {"[^a]b", 0, "\x88" "b", "nomatch"},
    {"[^a]b", 0, "\x82\xa0" "b", "0-3"},
    {"[^a]", 0, "\x82\xa0", "0-2"},
    {"[^a]*z", 0, "\x88" "b\x88" "bz", "0-5"},
    {"[a-c]", 0, "\x88" "b", "nomatch"},
    {"x[^a]y", 0, "x\x88\x88y", "0-4"},
    /* groups and back references by whole characters */
    {"\\(.\\)\\1", 0, "\x82\xa0\x82\xa0", "0-4 0-2"},
    {"\\(.\\)\\1", 0, "\x82\xa0\x82\xa1", "nomatch"},
    {"(.)\\1", E, "(\x82\xa0)1", "3-5 3-4"},
    {"\\(a\\)\\1", I, "aA", "0-2 0-1"},
    {"\\(\x82\xa0\\)\\1", I, "\x82\xa0\x82\xa0", "0-4 0-2"},
    {"\x82\xa0", I, "\x82\xa0", "0-2"},
    {"(\x82\xa0|\x82\xa1)+", E, "\x82\xa1\x82\xa0!", "0-4 2-4"},
    /* invalid sequences */
    {"a\x82", 0, "", "error 14@1"},
    {"[\x82", 0, "", "error 14@1"},
    {"[\x82\xa0]", 0, "", "error 3@1"},
    {"[[.\x82\xa0.]]", 0, "", "error 3@1"},
    {"a.", 0, "a\x82", "0-2"},
    {"\x82\xa0", 0, "\x82", "nomatch"},
};

int main(void) {
    CHECK_EQ(mblen("\x82\xa0", 2), 2);
    char got[200];
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct Case *c = &cases[i];
        ru_run(c->pattern, c->cflags, c->subject, 0, got);
        if (strcmp(got, c->expect) != 0) th_write("case failed\n");
        CHECK_STR(got, c->expect);
    }

    /* The multibyte items. */
    regex_t re;
    CHECK_EQ(regcomp(&re, "\x82\xa0", 0), 0);
    static const unsigned char mbchar[] = {8, 2, 0x82, 0xA0, 31};
    CHECK(re.code_length == 5 && memcmp(re.code, mbchar, 5) == 0);
    CHECK(re.first_bytes[0x82] && !re.first_bytes[0xA0]);
    regfree(&re);
    CHECK_EQ(regcomp(&re, ".", REG_NEWLINE), 0);
    CHECK(re.code_length == 2 && re.code[0] == 10);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "\x82\xa0", I), 0);
    static const unsigned char folded[] = {9, 2, 0x82, 0xA0, 0x82, 0xA0, 31};
    CHECK(re.code_length == 7 && memcmp(re.code, folded, 7) == 0);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "\\(a\\)\\1", I), 0);
    CHECK_EQ(re.code[7], 11);
    regfree(&re);

    /* Backing off a long run steps over whole characters: "\x88y" occurs
     * only across a character boundary here. */
    char *s = malloc(2 * 600 + 2);
    for (int i = 0; i < 600; ++i) s[2 * i] = s[2 * i + 1] = (char)0x88;
    strcpy(s + 1200, "y");
    ru_run("[^x]*\x88y", 0, s, 0, got);
    CHECK_STR(got, "nomatch");
    ru_run(".*\x88y", 0, s, 0, got);
    CHECK_STR(got, "nomatch");
    ru_run(".*\x88\x88y", 0, s, 0, got);
    CHECK_STR(got, "0-1201");
    ru_run("[^x]*\x88\x88", 0, s, 0, got);
    CHECK_STR(got, "0-1200");
    free(s);
    return TEST_DONE();
}
