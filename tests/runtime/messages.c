/* Runtime messages: error texts, prefixes, the message handle, and what the
 * library does when the message file is damaged. */
#include <errno.h>
#include <string.h>
#include "harness.h"
#include "messages_sys.h"

/* Compares the texts that the error functions return, or write to the message handle, with exact
   strings. The first three tests read the library's own messages and set errno or *__doserrno()
   beforehand where the result depends on them. The last two work in the scratch directory that
   main makes: each points the message handle at a capture file there and sets it back to 2 before
   closing that file. test_damaged_file also moves into that directory, so that a VRTA.MSG written
   there is found before the library's own. */
int _set_crt_msg_handle(int handle);
char *_GetErrMsg(int *number, const char *prefix);
unsigned _PrintErrMsg(int number, const char *const *inserts, int count);

static const char kNotFound[] = "Message not found in message file.";

/* Every number the library reports or prints has a text in VRTA.MSG. */
static void test_every_message_present(void) {
    /* First and last number of each run, both included, so a single number stands twice. Numbers
       in the gaps, such as 54 to 59, are not checked by the loop. */
    static const int ranges[][2] = {{1, 53}, {60, 60}, {70, 82}, {86, 86}, {99, 104},
                                    {106, 106}, {110, 112}, {114, 121}, {124, 145},
                                    {156, 156}, {162, 167}};
    for (unsigned r = 0; r < sizeof ranges / sizeof ranges[0]; ++r)
        for (int n = ranges[r][0]; n <= ranges[r][1]; ++n) {
            const char *s = strerror(n);
            /* A number without a text yields the kNotFound string, not null, so that string has to
               be compared as well. */
            if (!s || !*s || strcmp(s, kNotFound) == 0) {
                char num[24];
                th_write("   no text for message ");
                th_write(th_num(n, num));
                th_write("\n");
                CHECK(0);
            }
        }
    CHECK_STR(strerror(98), kNotFound); /* reserved: never in the file */
    CHECK_STR(strerror(147), kNotFound);
}

static void test_texts(void) {
    CHECK_STR(strerror(ENOMEM), "Not enough memory.");
    CHECK_STR(strerror(ENOENT), "No such file or directory.");
    *__doserrno() = 32;
    CHECK_STR(strerror(60), "A host system call failed with return code 32.");
    *__doserrno() = 0xFFFFFFFFul; /* the host code is shown as a signed number */
    CHECK_STR(strerror(60), "A host system call failed with return code -1.");
    /* _strerror takes its number from errno, and text 60 then takes its insert from *__doserrno(),
       so both must be set before the call. */
    errno = 60;
    *__doserrno() = 640;
    CHECK_STR(_strerror("lock"), "lock: A host system call failed with return code 640.\n");
    CHECK_STR(strerror(-1), kNotFound);
    CHECK_STR(strerror(100000), kNotFound);
}

/* _strerror and _GetErrMsg: prefixes, the cut at 94 characters, the two
 * per-thread buffers. */
static void test_prefixes(void) {
    char prefix[130], expect[300];
    memset(prefix, 'p', sizeof prefix - 1);
    prefix[sizeof prefix - 1] = 0;
    static const struct { unsigned length, kept; } cuts[] = {{1, 1}, {93, 93}, {94, 94}, {95, 94}, {129, 94}};
    /* Stays in force down to the last _strerror check; the strerror and _GetErrMsg calls in
       between must leave errno alone. */
    errno = ENOMEM;
    for (unsigned i = 0; i < sizeof cuts / sizeof cuts[0]; ++i) {
        /* A terminator at the wanted length makes the prefix, and the 'p' put back below joins the
           row again for the next, longer case. With length 95, expect holds 94 letters and then
           the message. */
        prefix[cuts[i].length] = 0;
        memcpy(expect, prefix, cuts[i].kept);
        expect[cuts[i].kept] = 0;
        ms_append(expect, ": Not enough memory.\n");
        CHECK_STR(_strerror(prefix), expect);
        prefix[cuts[i].length] = 'p';
    }
    /* A null or empty prefix also drops the ": " before the text. */
    CHECK_STR(_strerror(0), "Not enough memory.\n");
    CHECK_STR(_strerror(""), "Not enough memory.\n");
    /* A null number pointer means errno. Unlike _strerror, this function adds no line feed. */
    CHECK_STR(_GetErrMsg(0, "x"), "x: Not enough memory.");
    int n = EACCES;
    CHECK_STR(_GetErrMsg(&n, "y"), "y: Access denied.");
    CHECK_STR(_GetErrMsg(&n, 0), "Access denied.");

    /* strerror and _strerror keep separate texts; a later call of the same
     * kind overwrites the buffer. */
    char *a = strerror(EACCES);
    char *b = _strerror("z");
    CHECK(a != b);
    CHECK_STR(a, "Access denied.");
    CHECK_STR(b, "z: Not enough memory.\n");
    CHECK(strerror(ENOENT) == a);
    CHECK_STR(a, "No such file or directory.");
}

static void test_msg_handle(const char *dir) {
    char path[200], got[400];
    CHECK_EQ(_set_crt_msg_handle(0), 2);
    /* A handle that is not usable changes nothing, and the handle still in force is returned; 0
       thus serves as a query. */
    CHECK_EQ(_set_crt_msg_handle(-3), 2);
    ms_join(path, dir, "/handle.txt", 0);
    int fd = ms_capture_open(path);
    CHECK(fd > 2);
    ms_sys(MS_CLOSE, fd, 0, 0);
    CHECK_EQ(_set_crt_msg_handle(fd), 2); /* closed now */

    fd = ms_capture_open(path);
    CHECK_EQ(_set_crt_msg_handle(fd), fd);
    const char *ins[2] = {"fputc", "123"};
    _PrintErrMsg(99, ins, 2);
    _PrintErrMsg(98, 0, 0);
    CHECK_STR(ms_capture_read(fd, got, sizeof got),
              "Internal library error in function fputc at line 123.\r\n"
              "Message not found in message file.\r\n");
    CHECK_EQ(_set_crt_msg_handle(0), fd);
    CHECK_EQ(_set_crt_msg_handle(2), 2);
    ms_sys(MS_CLOSE, fd, 0, 0);
    ms_remove(path);
}

/* ---- a VRTA.MSG of our own in the current directory ---------------------- */

struct DamageCase {
    unsigned cut;         /* bytes removed from the end */
    unsigned char magic;  /* replaces the first byte when not 0 */
    unsigned text_length; /* of message 5013 */
    /* All that one strerror call may write to the message handle; empty when it must stay silent. */
    const char *diagnostic;
    /* Length of the string strerror returns, which must equal the start of the stored text. */
    unsigned result_length;
};

/* The number in parentheses tells the cases apart: 1 for a text over 140 characters, which is cut
   to 140, 2 for a file shorter than its header says, 3 for a wrong first byte. */
static const struct DamageCase kDamageCases[] = {
    {0, 0, 10, "", 10},
    {0, 0, 140, "", 140},
    {3, 0, 10, "Internal library error in function: _GetErrMsg(2)\r\n", 0},
    {0, 'X', 10, "Internal library error in function: _GetErrMsg(3)\r\n", 0},
    {0, 0, 141, "Internal library error in function: _GetErrMsg(1)\r\n", 140},
    {0, 0, 200, "Internal library error in function: _GetErrMsg(1)\r\n", 140},
};

static void test_damaged_file(const char *dir) {
    char home[300], file[200], capture[200], got[400], text[256];
    ms_getcwd(home, sizeof home);
    CHECK_EQ(ms_chdir(dir), 0);
    ms_join(file, dir, "/VRTA.MSG", 0);
    ms_join(capture, dir, "/diagnostics.txt", 0);
    int fd = ms_capture_open(capture);
    CHECK_EQ(_set_crt_msg_handle(fd), fd);
    for (unsigned i = 0; i < sizeof kDamageCases / sizeof kDamageCases[0]; ++i) {
        const struct DamageCase *c = &kDamageCases[i];
        unsigned char f[300];
        for (unsigned k = 0; k < c->text_length; ++k) text[k] = (char)('a' + k % 26);
        text[c->text_length] = 0;
        unsigned n = ms_one_message(f, text);
        if (c->magic) f[0] = c->magic;
        CHECK_EQ(ms_write_file(file, f, n - c->cut), 0);
        /* Without this the capture would still hold what the previous case wrote. */
        ms_capture_reset(capture, fd);
        char *s = strerror(ENOMEM);
        CHECK_STR(ms_capture_read(fd, got, sizeof got), c->diagnostic);
        CHECK_EQ(strlen(s), c->result_length);
        CHECK(memcmp(s, text, c->result_length) == 0);
        /* The longest prefix and the longest text fit together. */
        errno = ENOMEM;
        char prefix[95];
        memset(prefix, 'q', 94);
        prefix[94] = 0;
        s = _strerror(prefix);
        /* Prefix, ": ", text and line feed: 94 + 2 + 140 + 1 = 237 at most, and 97 when the file
           gave no text. */
        CHECK_EQ(strlen(s), c->result_length ? 94 + 2 + c->result_length + 1 : 94 + 2 + 1);
    }
    /* A file without the message. */
    unsigned char f[64];
    unsigned n = ms_one_message(f, "x");
    /* Offset 16 holds the number of the only index entry, so the file stays well formed but no
       longer has 5013. */
    ms_put32(f + 16, 5014);
    CHECK_EQ(ms_write_file(file, f, n), 0);
    /* The first VRTA.MSG found settles the answer; the search does not go on to the library's own
       file. */
    CHECK_STR(strerror(ENOMEM), kNotFound);
    /* Gone again: the library's own file answers. */
    ms_remove(file);
    CHECK_STR(strerror(ENOMEM), "Not enough memory.");
    CHECK_EQ(_set_crt_msg_handle(2), 2);
    ms_sys(MS_CLOSE, fd, 0, 0);
    ms_remove(capture);
    ms_chdir(home);
}

int main(void) {
    test_every_message_present();
    test_texts();
    test_prefixes();
    char dir[120];
    CHECK_EQ(ms_scratch_dir(dir, "library"), 0);
    test_msg_handle(dir);
    test_damaged_file(dir);
    ms_remove_dir(dir);
    return TEST_DONE();
}
