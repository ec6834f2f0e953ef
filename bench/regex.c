/* regcomp and regexec on 20 typical patterns (literal, anchored, classes,
 * alternation, groups, intervals, REG_ICASE).
 *   compile     100,000 compiles and frees (the 20 patterns 5,000 times)
 *   exec_text   1 M lines of 80 bytes of words, 50,000 per pattern (most
 *               patterns find no match)
 *   exec_match  1 M lines of 80 bytes built so that each pattern matches
 */
/* bench-cases: compile exec_text exec_match */
#include <regex.h>
#include <stdlib.h>
#include <string.h>

#define PATTERNS 20
#define POOL 1024
#define LINE 80

static const struct {
    const char *pattern;
    int cflags;
    const char *hit;      /* text the pattern matches */
    int where;            /* 0 anywhere, 1 at the start, 2 at the end */
} patterns[PATTERNS] = {
    {"hello", 0, "hello", 0},
    {"^From: ", 0, "From: ", 1},
    {"error$", 0, "error", 2},
    {"[0-9]+", REG_EXTENDED, "4711", 0},
    {"[[:alpha:]_][[:alnum:]_]*", REG_EXTENDED, "name_1", 0},
    {"foo|bar|baz", REG_EXTENDED, "baz", 0},
    {"(GET|POST) /[a-z/]*", REG_EXTENDED, "POST /a/b", 0},
    {"^[ \t]*#", 0, "  #", 1},
    {"[A-Z][a-z]+ [A-Z][a-z]+", REG_EXTENDED, "Ada Lovelace", 0},
    {"a.*b", 0, "a-b", 0},
    {"\\(ab\\)*c", 0, "ababc", 0},
    {"^([a-z]+)=(.*)$", REG_EXTENDED, "key=", 1},
    {"[^ ]+@[^ ]+\\.com", REG_EXTENDED, "me@site.com", 0},
    {"warning|error|fatal", REG_EXTENDED, "fatal", 0},
    {"b{2,4}", REG_EXTENDED, "bbb", 0},
    {"colou?r", REG_EXTENDED, "color", 0},
    {"^$", 0, "", 1},
    {"[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}", REG_EXTENDED, "10.0.0.1", 0},
    {"the", REG_ICASE, "THE", 0},
    {"(ab|cd)+e", REG_EXTENDED, "cdabe", 0},
};

static char lines[PATTERNS][POOL][LINE + 1];
static volatile unsigned long checksum;
static unsigned seed = 2024;

static unsigned next_random(void) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
}

/* Words of lower-case letters without b, f, h and x, and blanks. */
static void words(char *s, int n) {
    static const char letters[] = "acdegijklmnopqrstuvwyz";
    for (int i = 0; i < n; ++i)
        s[i] = next_random() % 6 == 0 ? ' ' : letters[next_random() % (sizeof letters - 1)];
    s[n] = 0;
}

static void make_lines(int matching) {
    for (int p = 0; p < PATTERNS; ++p)
        for (int i = 0; i < POOL; ++i) {
            char *s = lines[p][i];
            words(s, LINE);
            if (!matching) continue;
            const char *hit = patterns[p].hit;
            size_t n = strlen(hit);
            if (patterns[p].where == 1 && n == 0) s[0] = 0;
            else if (patterns[p].where == 1) memcpy(s, hit, n);
            else if (patterns[p].where == 2) memcpy(s + LINE - n, hit, n), s[LINE - n - 1] = ' ';
            else {
                size_t at = next_random() % (LINE - n - 2) + 1;
                memcpy(s + at, hit, n);
                s[at - 1] = s[at + n] = ' ';
            }
        }
}

int main(int argc, char **argv) {
    if (argc < 2) return 1;
    regex_t re[PATTERNS];
    unsigned long sum = 0;
    if (strcmp(argv[1], "compile") == 0) {
        for (int round = 0; round < 5000; ++round)
            for (int p = 0; p < PATTERNS; ++p) {
                if (regcomp(&re[p], patterns[p].pattern, patterns[p].cflags) != 0) return 2;
                sum += re[p].re_nsub;
                regfree(&re[p]);
            }
        checksum = sum;
        return 0;
    }
    int matching = strcmp(argv[1], "exec_match") == 0;
    if (!matching && strcmp(argv[1], "exec_text") != 0) return 1;
    make_lines(matching);
    for (int p = 0; p < PATTERNS; ++p)
        if (regcomp(&re[p], patterns[p].pattern, patterns[p].cflags) != 0) return 2;
    regmatch_t m[3];
    unsigned long hits = 0;
    for (int p = 0; p < PATTERNS; ++p)
        for (int i = 0; i < 50000; ++i)
            if (regexec(&re[p], lines[p][i % POOL], 3, m, 0) == 0) hits++, sum += (unsigned long)m[0].rm_eo;
    if (matching && hits != PATTERNS * 50000ul) return 3;
    checksum = sum + hits;
    for (int p = 0; p < PATTERNS; ++p) regfree(&re[p]);
    return 0;
}
