/* Bracket expressions in the weight form (COLL_BRACKET), under a collation
 * object with a character table put in place of the C locale's: ranges by
 * weight, equivalence classes, a two-character collating element, the
 * weight range of the program and its errors. */
#include <regex.h>
#include <string.h>
#include "harness.h"
#include "regex_util.h"
#include "../locale/lcpeek.h"

/* CollateCategory offsets */
enum { CO_SIZE = 100, CO_NORD = 56, CO_WC_MIN = 64, CO_WC_MAX = 66, CO_W_MIN = 68, CO_W_MAX = 70,
       CO_CHAR_TABLE = 72, CO_ELEMENT_COUNT = 84, CO_ELEMENT_TABLE = 88 };

struct Row { unsigned short w[2]; const void *elements; unsigned short start, length; };
struct Tail { const char *tail; unsigned short w[2]; unsigned short id; char reserved[6]; };
struct Element { const char *text; unsigned short w[2]; unsigned short id, start, length, reserved; };

static struct Row rows[256];
static struct Tail c_tails[2] = {{"h", {15, 15}, 256, {0}}, {0, {0, 0}, 0, {0}}};
static struct Element elements[1] = {{"ch", {15, 15}, 256, 0, 0, 0}};
static unsigned char fixture[CO_SIZE] __attribute__((aligned(4)));

/* Letters collate case-blind at 10, 12, ... (a, A = 10; b, B = 12; ...),
 * the byte 0xE4 between a and b at 11, "ch" between c and d at 15; other
 * bytes at 300 + their value, except 0xFF, whose weight lies outside the
 * range. */
static void build_fixture(const void *c_collate) {
    for (int c = 0; c < 256; ++c) rows[c].w[0] = rows[c].w[1] = (unsigned short)(300 + c);
    for (int c = 'a'; c <= 'z'; ++c)
        rows[c].w[0] = rows[c - 32].w[0] = (unsigned short)(10 + 2 * (c - 'a'));
    rows[0xE4].w[0] = 11;
    rows[0xFF].w[0] = 700;
    rows['c'].elements = c_tails;
    memcpy(fixture, c_collate, CO_SIZE);
    LP(fixture, CO_NORD, unsigned char) = 0;
    LP(fixture, CO_WC_MIN, unsigned short) = 0;
    LP(fixture, CO_WC_MAX, unsigned short) = 255;
    LP(fixture, CO_W_MIN, unsigned short) = 0;
    LP(fixture, CO_W_MAX, unsigned short) = 600;
    LP(fixture, CO_CHAR_TABLE, const void *) = rows;
    LP(fixture, CO_ELEMENT_COUNT, unsigned short) = 1;
    LP(fixture, CO_ELEMENT_TABLE, const void *) = elements;
}

struct Case {
    const char *pattern;
    int cflags;
    const char *subject;
    const char *expect;
};

static const struct Case cases[] = {
    {"[a-b]", 0, "\xe4", "0-1"},
    {"[a-b]", 0, "B", "0-1"},
    {"[a-b]", 0, "c", "nomatch"},
    {"[[=a=]]+", REG_EXTENDED, "xaAa", "1-4"},
    {"[^a]", 0, "A", "nomatch"},
    {"[^a]", 0, "b", "0-1"},
    {"[[.ch.]]", 0, "xchx", "1-3"},
    {"[c-d]x", 0, "chx", "0-3"},
    {"[b-c]*h", 0, "bch", "2-3"},
    {"[b-c]*h", 0, "bcbh", "0-4"},
    {"[[:digit:]]", 0, "x5", "1-2"},
    {"[^a]", REG_NEWLINE, "\n", "nomatch"},
    {"x[^a]", 0, "x", "nomatch"},
    {"[b-a]", 0, "", "error 11@1"},
    {"[\xff]", 0, "", "error 3@1"},
    {"[[.xy.]]", 0, "", "error 3@1"},
    {"[[:nope:]]", 0, "", "error 4@1"},
};

int main(void) {
    void **current = lp_symbol("CurrentCollate");
    void *c_collate = lp_symbol("_crt_c_collate");
    CHECK(current != 0 && c_collate != 0);
    if (!current || !c_collate) return TEST_DONE();
    build_fixture(c_collate);
    void *saved = *current;
    *current = fixture;

    char got[200];
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct Case *c = &cases[i];
        ru_run(c->pattern, c->cflags, c->subject, 0, got);
        if (strcmp(got, c->expect) != 0) {
            th_write("case: ");
            th_write(c->pattern);
            th_write("\n");
        }
        CHECK_STR(got, c->expect);
    }

    /* The program: COLL_BRACKET and a set of (600 - 0) / 8 + 1 bytes over
     * the weight range recorded in regex_t; first bytes of every member. */
    regex_t re;
    CHECK_EQ(regcomp(&re, "[a-b]", 0), 0);
    CHECK_EQ(re.weight_min, 0);
    CHECK_EQ(re.weight_max, 600);
    CHECK_EQ(re.code[0], 12);
    CHECK_EQ(re.code_length, 1 + 76 + 1);
    CHECK_EQ(re.code[1 + 10 / 8] >> (10 % 8) & 1, 1);
    CHECK_EQ(re.code[1 + 13 / 8] >> (13 % 8) & 1, 0);
    CHECK(re.first_bytes['a'] && re.first_bytes['A'] && re.first_bytes[0xE4] && re.first_bytes['b']);
    CHECK(!re.first_bytes['c']);
    regfree(&re);
    CHECK_EQ(regcomp(&re, "[[.ch.]]", 0), 0);
    CHECK(re.first_bytes['c'] && !re.first_bytes['h']);
    regfree(&re);

    *current = saved;
    /* Back in the C locale the byte form is used again. */
    CHECK_EQ(regcomp(&re, "[a-b]", 0), 0);
    CHECK_EQ(re.code[0], 3);
    CHECK_EQ(regexec(&re, "\xe4", 0, 0, 0), REG_NOMATCH);
    regfree(&re);
    return TEST_DONE();
}
