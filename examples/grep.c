/* grep.c - print the lines that match a regular expression.
 *
 *   grep [-E] [-i] [-n] [-v] [--] PATTERN [FILE...]
 *
 *   -E  extended syntax (default: basic)
 *   -i  ignore case
 *   -n  prefix each line with its line number
 *   -v  print the lines that do not match
 *
 * Without FILE, or for a FILE of "-", standard input is read.  With more
 * than one FILE each line is prefixed with its file's name.  Exit code: 0
 * when a line was printed, 1 when none was, 2 for a bad pattern, a bad
 * option or a file that could not be read.
 */
#include <regex.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int trouble;   /* a file could not be read, or a line could not be matched */

struct options {
    int cflags;
    int number;
    int invert;
    int prefix;
};

/* One line at a time, however long; the terminating line feed removed.
 * Returns the length, or -1 at the end of the input. */
static long read_line(FILE *in, char **buf, size_t *cap) {
    size_t len = 0;
    for (;;) {
        if (*cap - len < 2) {
            size_t grown = *cap ? *cap * 2 : 4096;
            char *p = realloc(*buf, grown);
            if (!p) {
                fputs("grep: out of memory\n", stderr);
                exit(2);
            }
            *buf = p;
            *cap = grown;
        }
        if (!fgets(*buf + len, (int)(*cap - len), in)) return len ? (long)len : -1;
        len += strlen(*buf + len);
        if (len && (*buf)[len - 1] == '\n') {
            (*buf)[--len] = 0;
            return (long)len;
        }
    }
}

static void put_number(unsigned long n, FILE *out) {
    char digits[24];
    int i = 0;
    do digits[i++] = (char)('0' + n % 10); while (n /= 10);
    while (i) putc(digits[--i], out);
}

/* Print the selected lines of one input; returns the number printed. */
static unsigned long grep_stream(const regex_t *re, FILE *in, const char *name,
                                 const struct options *opt) {
    static char *line;
    static size_t cap;
    unsigned long count = 0, number = 0;
    long len;
    while ((len = read_line(in, &line, &cap)) >= 0) {
        ++number;
        int rc = regexec(re, line, 0, NULL, 0);
        if (rc != 0 && rc != REG_NOMATCH) {
            char text[100];
            regerror(rc, re, text, sizeof text);
            fputs("grep: ", stderr);
            fputs(name, stderr);
            fputs(": line ", stderr);
            put_number(number, stderr);
            fputs(": ", stderr);
            fputs(text, stderr);
            fputs("\n", stderr);
            trouble = 1;
            continue;
        }
        if ((rc == 0) == opt->invert) continue;
        ++count;
        if (opt->prefix) {
            fputs(name, stdout);
            putc(':', stdout);
        }
        if (opt->number) {
            put_number(number, stdout);
            putc(':', stdout);
        }
        fwrite(line, 1, (size_t)len, stdout);
        putc('\n', stdout);
    }
    return count;
}

static int usage(void) {
    fputs("usage: grep [-E] [-i] [-n] [-v] [--] PATTERN [FILE...]\n", stderr);
    return 2;
}

int main(int argc, char **argv) {
    struct options opt = {0, 0, 0, 0};
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1]; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        for (const char *f = argv[i] + 1; *f; ++f) {
            switch (*f) {
            case 'E': opt.cflags |= REG_EXTENDED; break;
            case 'i': opt.cflags |= REG_ICASE; break;
            case 'n': opt.number = 1; break;
            case 'v': opt.invert = 1; break;
            default: return usage();
            }
        }
    }
    if (i >= argc) return usage();
    regex_t re;
    int rc = regcomp(&re, argv[i], opt.cflags | REG_NOSUB);
    if (rc != 0) {
        char text[100];
        regerror(rc, &re, text, sizeof text);
        fputs("grep: ", stderr);
        fputs(text, stderr);
        fputs("\n", stderr);
        return 2;
    }
    ++i;
    int files = argc - i;
    opt.prefix = files > 1;
    unsigned long printed = 0;
    if (files == 0) printed += grep_stream(&re, stdin, "(standard input)", &opt);
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "-") == 0) {
            printed += grep_stream(&re, stdin, "(standard input)", &opt);
            continue;
        }
        FILE *in = fopen(argv[i], "r");
        if (!in) {
            fputs("grep: ", stderr);
            fputs(argv[i], stderr);
            fputs(": cannot open\n", stderr);
            trouble = 1;
            continue;
        }
        printed += grep_stream(&re, in, argv[i], &opt);
        if (ferror(in)) {
            fputs("grep: ", stderr);
            fputs(argv[i], stderr);
            fputs(": read error\n", stderr);
            trouble = 1;
        }
        fclose(in);
    }
    regfree(&re);
    if (fflush(stdout) != 0) trouble = 1;
    return trouble ? 2 : printed ? 0 : 1;
}
