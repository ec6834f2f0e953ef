/* The program regcomp leaves in regex_t: opcodes and repetition bits,
 * STRING runs, intervals, groups and alternation, brackets, and the
 * first-byte table. */
#include <regex.h>
#include <string.h>
#include "harness.h"

/* Compiles patterns and checks the fields of the resulting regex_t directly, so a change of layout
   shows up even where matching still works. One table compares whole programs byte by byte;
   another compares the set of bytes at which a match may start, turned into a string first.
   Between the two, main checks group pointers, long runs, open intervals and bracket sets. A
   single regex_t is used throughout, and its fields are read after regcomp and before regfree. */
#define E REG_EXTENDED
#define I REG_ICASE
#define N REG_NEWLINE

/* Only length bytes are compared; the initializer fills the rest of code with zeros. The length
   cannot be found by looking for a zero, since programs contain zeros themselves, as the a|b row
   does. */
struct Case {
    const char *pattern;
    int cflags;
    int length;
    unsigned char code[24];
};

/* Rows with equal bytes show repetitions that are merged: a{2}* and a*{2} give the same program,
   a+? gives that of a?, and a{2}{3} gives that of a\{3\}. */
static const struct Case cases[] = {
    {"abc", 0, 6, {14, 3, 'a', 'b', 'c', 31}},
    {"a", 0, 3, {1, 'a', 31}},
    {"ab*", 0, 5, {1, 'a', 0xE1, 'b', 31}},
    {"abc*", 0, 7, {14, 2, 'a', 'b', 0xE1, 'c', 31}},
    {"a\\{2,5\\}", 0, 5, {0x81, 2, 3, 'a', 31}},
    {"a\\{2,\\}", 0, 5, {0x81, 2, 253, 'a', 31}},
    {"a\\{3\\}", 0, 5, {0x81, 3, 0, 'a', 31}},
    {"a+", E, 3, {0xA1, 'a', 31}},
    {"a?", E, 3, {0xC1, 'a', 31}},
    {"a{2}{3}", E, 5, {0x81, 3, 0, 'a', 31}},
    {"a{2}*", E, 3, {0xE1, 'a', 31}},
    {"a*{2}", E, 3, {0xE1, 'a', 31}},
    {"a+?", E, 3, {0xC1, 'a', 31}},
    {".", 0, 2, {2, 31}},
    {".", N, 2, {13, 31}},
    {"^a$", 0, 5, {16, 1, 'a', 17, 31}},
    {"(a)*", E, 7, {18, 1, 1, 'a', 0xE5, 1, 31}},
    {"(a){2,3}", E, 9, {18, 1, 1, 'a', 0x85, 2, 1, 1, 31}},
    {"a|b", E, 13, {19, 0, 7, 1, 'a', 20, 0, 19, 0, 0, 1, 'b', 31}},
    {"a|b|c", E, 20, {19, 0, 7, 1, 'a', 20, 0, 19, 0, 7, 1, 'b', 20, 0, 19, 0, 0, 1, 'c', 31}},
    {"(a|b)c", E, 19, {18, 1, 19, 0, 7, 1, 'a', 20, 1, 19, 0, 0, 1, 'b', 5, 1, 1, 'c', 31}},
    {"\\(a\\)\\1", 0, 9, {18, 1, 1, 'a', 5, 1, 4, 1, 31}},
    {"\\(a\\)\\1", I, 10, {18, 1, 6, 'a', 'A', 5, 1, 7, 1, 31}},
    {"ab", I, 7, {15, 2, 'a', 'A', 'b', 'B', 31}},
    {"abc*", I, 10, {15, 2, 'a', 'A', 'b', 'B', 0xE6, 'c', 'C', 31}},
    {"ab*", I, 7, {6, 'a', 'A', 0xE6, 'b', 'B', 31}},
    {"1", I, 4, {6, '1', '1', 31}},
};

/* The upper bits of b choose the byte and the lower three the bit, lowest first: 'a' is 97, so it
   is bit 1 of byte 12. */
static int bit(const unsigned char *set, int b) { return (set[b >> 3] >> (b & 7)) & 1; }

/* The first-byte table as the set of its non-zero entries: "all", or the
 * bytes in order. */
static void first_bytes(const regex_t *re, char *out) {
    int n = 0;
    /* Byte 0 is written as the character '0', because a real zero would end the string. out needs
       257 bytes, for a full table and its terminator. */
    for (int b = 0; b < 256; ++b)
        if (re->first_bytes[b]) out[n++] = (char)(b ? b : '0');
    out[n] = 0;
    if (n == 256) strcpy(out, "all");
}

struct FirstCase {
    const char *pattern;
    int cflags;
    const char *bytes;
};

/* An optional start adds the byte after it: a?b gives a and b, while ab?c gives only a. A pattern
   that can match the empty string, such as a*|b, may start anywhere and gives "all". */
static const struct FirstCase first_cases[] = {
    {"abc", 0, "a"},
    {"a?b", E, "ab"},
    {"ab?c", E, "a"},
    {"a*b*c", E, "abc"},
    {"(a*|b)c", E, "abc"},
    {"(b|a*)c", E, "abc"},
    {"(ab)?c", E, "ac"},
    {"(a)+c", E, "a"},
    {"a{0,2}c", E, "ac"},
    {"a*|b", E, "all"},
    {"x|y", E, "xy"},
    {"", 0, "all"},
    {"[x-z]q", 0, "xyz"},
    {"ab", I, "Aa"},
    {"^a", 0, "all"},
    {"a$", 0, "a"},
    {"$", 0, "0"},
    {"$", N, "0\n"},
    {"\\(a*\\)\\1b", 0, "ab"},
};

int main(void) {
    regex_t re;
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct Case *c = &cases[i];
        CHECK_EQ(regcomp(&re, c->pattern, c->cflags), 0);
        /* The length is tested first, so memcmp runs only when both programs have the same number
           of bytes. */
        int same = re.code_length == c->length && memcmp(re.code, c->code, (size_t)c->length) == 0;
        if (!same) {
            th_write("case: ");
            th_write(c->pattern);
            th_write("\n");
        }
        CHECK(same);
        regfree(&re);
    }

    /* The group table: [0] the program and its END, [n] GROUP_START and GROUP_END. */
    CHECK_EQ(regcomp(&re, "(a|b)c", E), 0);
    CHECK(re.group_start[0] == re.code);
    /* The entries point into the program itself. It has 19 bytes, as in the table row for this
       pattern, so the last one is at offset 18. */
    CHECK(re.group_end[0] == re.code + 18);
    CHECK(re.group_start[1] == re.code);
    CHECK(re.group_end[1] == re.code + 14);
    CHECK(re.group_start[2] == 0);
    CHECK_EQ(re.re_nsub, 1);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "x(a)|(b)", E), 0);
    CHECK(re.group_start[1] == re.code + 5);
    CHECK(re.group_end[1] == re.code + 9);
    CHECK(re.group_start[2] == re.code + 16);
    CHECK(re.group_end[2] == re.code + 20);
    CHECK_EQ(re.code[re.code_length - 1], 31);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "(a)(b)", E | REG_NOSUB), 0);
    CHECK_EQ(re.re_nsub, 0);
    CHECK_EQ(re.cflags, E | REG_NOSUB);
    regfree(&re);

    /* STRING runs hold at most 255 bytes. */
    char long_text[301];
    memset(long_text, 'q', 300);
    long_text[300] = 0;
    CHECK_EQ(regcomp(&re, long_text, 0), 0);
    /* 300 bytes split into runs of 255 and 45, each with two bytes in front, and one byte ends the
       program: 305 in all. The second run therefore begins at offset 257. */
    CHECK_EQ(re.code_length, 2 + 255 + 2 + 45 + 1);
    CHECK_EQ(re.code[0], 14);
    CHECK_EQ(re.code[1], 255);
    CHECK_EQ(re.code[257], 14);
    CHECK_EQ(re.code[258], 45);
    CHECK_EQ(regexec(&re, long_text, 0, 0, 0), 0);
    long_text[299] = 'r';
    /* Byte 299 is the last one of the second run, so the failure shows that the comparison goes on
       to the end of that run. */
    CHECK_EQ(regexec(&re, long_text, 0, 0, 0), REG_NOMATCH);
    regfree(&re);

    /* An open interval stops at 255 occurrences. */
    memset(long_text, 'a', 300);
    regmatch_t m[1];
    CHECK_EQ(regcomp(&re, "a{2,}", REG_EXTENDED), 0);
    CHECK_EQ(regexec(&re, long_text, 1, m, 0), 0);
    /* The subject now has 300 letters, so 45 are left over although they would fit the pattern.
       The plain star below takes all 300. */
    CHECK_EQ(m[0].rm_eo - m[0].rm_so, 255);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "a\\{2,\\}", 0), 0);
    CHECK_EQ(regexec(&re, long_text, 1, m, 0), 0);
    CHECK_EQ(m[0].rm_eo, 255);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "a*", 0), 0);
    CHECK_EQ(regexec(&re, long_text, 1, m, 0), 0);
    CHECK_EQ(m[0].rm_eo, 300);
    regfree(&re);

    /* Brackets: the 32-byte set; negation drops byte 0 and, under
     * REG_NEWLINE, the newline; REG_ICASE adds the other case. */
    CHECK_EQ(regcomp(&re, "[a-cx]", 0), 0);
    /* One opcode byte, 32 bytes for 256 bits and one closing byte. The set begins at offset 1,
       which is why bit gets re.code + 1. */
    CHECK_EQ(re.code_length, 34);
    CHECK_EQ(re.code[0], 3);
    int members = 0;
    for (int b = 0; b < 256; ++b) members += bit(re.code + 1, b);
    CHECK_EQ(members, 4);
    CHECK(bit(re.code + 1, 'a') && bit(re.code + 1, 'c') && bit(re.code + 1, 'x'));
    regfree(&re);
    CHECK_EQ(regcomp(&re, "[^a]", N), 0);
    /* The negated set leaves out more than the listed letter. Without REG_NEWLINE, as checked
       next, the newline is a member again, but byte 0 stays out. */
    CHECK(!bit(re.code + 1, 0) && !bit(re.code + 1, '\n') && !bit(re.code + 1, 'a'));
    CHECK(bit(re.code + 1, 'b') && bit(re.code + 1, 255));
    regfree(&re);
    CHECK_EQ(regcomp(&re, "[^a]", 0), 0);
    CHECK(!bit(re.code + 1, 0) && bit(re.code + 1, '\n'));
    regfree(&re);
    CHECK_EQ(regcomp(&re, "[b]", I), 0);
    CHECK(bit(re.code + 1, 'b') && bit(re.code + 1, 'B'));
    regfree(&re);
    CHECK_EQ(regcomp(&re, "[[:digit:]]", 0), 0);
    members = 0;
    for (int b = 0; b < 256; ++b) members += bit(re.code + 1, b);
    CHECK_EQ(members, 10);
    regfree(&re);

    /* The first-byte table. */
    char got[300];
    /* Each row fills got anew, and the string has to be built before regfree because it is read
       from the table in re. */
    for (unsigned i = 0; i < sizeof first_cases / sizeof first_cases[0]; ++i) {
        const struct FirstCase *c = &first_cases[i];
        CHECK_EQ(regcomp(&re, c->pattern, c->cflags), 0);
        first_bytes(&re, got);
        if (strcmp(got, c->bytes) != 0) {
            th_write("case: ");
            th_write(c->pattern);
            th_write("\n");
        }
        CHECK_STR(got, c->bytes);
        regfree(&re);
    }
    return TEST_DONE();
}
