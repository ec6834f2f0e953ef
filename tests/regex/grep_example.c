/* examples/grep.c run as a program: selected lines, line numbers, file
 * name prefixes, inverted and case-blind matching, standard input, CR-LF
 * text, a line longer than the read buffer, and its exit codes. */
#define main grep_main
#include "../../examples/grep.c"
#undef main
#include "harness.h"
#include "runtime/messages_sys.h"

/* Runs one executable in two roles: as the test driver, and, when its first argument is --grep, as
   the grep program included above under the name grep_main. The driver writes its input files into
   a scratch directory, then for each table row forks a child that executes this same binary there
   with redirected input and output. The parent waits, reads the capture file and compares exit
   code and text with the row. */
enum { GS_DUP2 = 63 };

static char scratch[200];

/* Run this program as grep with the words of args (blank-separated), with
 * standard input from the file in (or /dev/null); the exit code, and what
 * it wrote to standard output without carriage returns in out. */
static int run_grep(const char *args, const char *in, char *out, unsigned cb) {
    /* strtok splits in place, so it works on a copy. An argument cannot contain a blank, and the
       limit of 15 leaves the last slot for the null pointer that ends argv. */
    char words[400], *argv[16];
    int argc = 0;
    strcpy(words, args);
    argv[argc++] = "grep_example";
    argv[argc++] = "--grep";
    for (char *w = strtok(words, " "); w && argc < 15; w = strtok(0, " ")) argv[argc++] = w;
    argv[argc] = 0;
    char capture[260], input[260];
    ms_join(capture, scratch, "/out.txt", 0);
    if (in) ms_join(input, scratch, "/", in);
    else strcpy(input, "/dev/null");
    /* Opened before the fork so that the child can write to the descriptor and the parent can read
       from it. */
    int fd = ms_capture_open(capture);
    long pid = ms_sys(MS_FORK, 0, 0, 0);
    if (pid == 0) {
        long ifd = ms_sys(MS_OPEN, (long)input, MS_O_RDONLY, 0);
        ms_sys(GS_DUP2, ifd, 0, 0);
        ms_sys(GS_DUP2, fd, 1, 0);
        char *env[] = {0};
        if (ms_chdir(scratch) == 0) ms_sys(MS_EXECVE, (long)"/proc/self/exe", (long)argv, (long)env);
        /* Reached only when the directory change or the exec failed. The child must end here, or
           it would go on as a second test driver; no row expects 127. */
        ms_sys(MS_EXIT, 127, 0, 0);
    }
    int status = 0;
    ms_sys(MS_WAITPID, pid, (long)&status, 0);
    static char raw[32768];
    ms_capture_read(fd, raw, sizeof raw);
    ms_sys(MS_CLOSE, fd, 0, 0);
    unsigned n = 0;
    for (const char *p = raw; *p && n + 1 < cb; ++p)
        if (*p != '\r') out[n++] = *p;
    out[n] = 0;
    /* The low seven bits hold the signal that ended the child, reported as -1; otherwise the exit
       code is in the next byte, so 0x0200 gives 2. */
    return (status & 0x7F) ? -1 : (status >> 8) & 0xFF;
}

struct Case {
    const char *args;
    const char *in;
    int exit;
    const char *out;
};

/* Exit code 0 means that lines were selected, 1 that none were, and 2 an error, even when another
   file still produced output, as in the missing.txt row. */
static const struct Case cases[] = {
    {"a input.txt", 0, 0, "alpha\nbeta\ngamma\nAlphabet\n"},
    {"-n ^[ab] input.txt", 0, 0, "1:alpha\n2:beta\n"},
    {"-v a input.txt", 0, 0, "epsilon 42\n"},
    {"-i ^alpha input.txt", 0, 0, "alpha\nAlphabet\n"},
    {"-E -n ma$|[0-9]+ input.txt", 0, 0, "3:gamma\n5:epsilon 42\n"},
    {"-En (ph|et)a input.txt", 0, 0, "1:alpha\n2:beta\n4:Alphabet\n"},
    {"a\\{2\\} input.txt", 0, 1, ""},
    {"-E l(p)h input.txt", 0, 0, "alpha\nAlphabet\n"},
    {"e", "input.txt", 0, "beta\nAlphabet\nepsilon 42\n"},
    {"-n t - input.txt", "other.txt", 0, "(standard input):2:two\n(standard input):3:three\n"
                                      "input.txt:2:beta\ninput.txt:4:Alphabet\n"},
    {"-n o$ crlf.txt", 0, 0, "2:two\n"},
    {"zz$ long.txt", 0, 0, 0},
    {"nothing input.txt", 0, 1, ""},
    {"a missing.txt input.txt", 0, 2, "input.txt:alpha\ninput.txt:beta\ninput.txt:gamma\ninput.txt:Alphabet\n"},
    {"-E a{1 input.txt", 0, 1, ""},
    {"-E ( input.txt", 0, 2, ""},
    {"-q a input.txt", 0, 2, ""},
    {"", 0, 2, ""},
};

int main(int argc, char **argv) {
    if (argc > 1 && strcmp(argv[1], "--grep") == 0) return grep_main(argc - 1, argv + 1);
    CHECK_EQ(ms_scratch_dir(scratch, "grep"), 0);
    char path[260];
    const char input[] = "alpha\nbeta\ngamma\nAlphabet\nepsilon 42\n";
    const char other[] = "one\ntwo\nthree\n";
    const char crlf[] = "one\r\ntwo\r\n";
    CHECK_EQ(ms_write_file(ms_join(path, scratch, "/input.txt", 0), input, sizeof input - 1), 0);
    CHECK_EQ(ms_write_file(ms_join(path, scratch, "/other.txt", 0), other, sizeof other - 1), 0);
    CHECK_EQ(ms_write_file(ms_join(path, scratch, "/crlf.txt", 0), crlf, sizeof crlf - 1), 0);
    /* one line of 20,000 bytes ending in "zz", then a short one */
    static char long_text[20010];
    /* The first line fills bytes 0 to 19999 with its newline at 20000, and "zz!" and its newline
       follow, 20005 bytes in all. zz$ selects only the first line, hence the 20001 bytes expected
       below. */
    memset(long_text, 'y', 20000);
    memcpy(long_text + 19998, "zz\nzz!\n", 7);
    CHECK_EQ(ms_write_file(ms_join(path, scratch, "/long.txt", 0), long_text, 20005), 0);

    static char got[32768];
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct Case *c = &cases[i];
        int code = run_grep(c->args, c->in, got, sizeof got);
        if (code != c->exit) {
            th_write("case: ");
            th_write(c->args);
            th_write("\n");
        }
        CHECK_EQ(code, c->exit);
        if (c->out) CHECK_STR(got, c->out);
        else CHECK(strlen(got) == 20001 && got[19999] == 'z' && got[20000] == '\n');
    }
    const char *names[] = {"/input.txt", "/other.txt", "/crlf.txt", "/long.txt", "/out.txt"};
    for (unsigned i = 0; i < 5; ++i) ms_remove(ms_join(path, scratch, names[i], 0));
    ms_remove_dir(scratch);
    return TEST_DONE();
}
