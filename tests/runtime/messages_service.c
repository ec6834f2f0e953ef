/* The host message service: inserts, buffer limits, return codes, and the
 * checks of a message file's format.  msgtest.msg (compiled by msgc from
 * messages_fixture.txt) lies in the working directory under a lower-case
 * name; the damaged files are built here byte by byte. */
#include <string.h>
#include "harness.h"
#include "messages_sys.h"

/* Calls DosGetMessage from tables of cases and checks the return code, the reported length and the
   bytes in the buffer. The first three tests read finished message files. The other two start from
   the valid 49-byte image of build_file: test_file_format lets damage change one thing in it,
   writes it to a scratch path and fetches from there, while test_names writes it unchanged and
   varies the path. Both remove what they created, because main can only remove the scratch
   directory once it is empty. */
static const char *const kInserts[9] = {"one", "two", "three", "four", "five",
                                        "six", "seven", "eight", "nine"};

struct FetchCase {
    /* count is how many of kInserts are passed, and cb_buf is the size told to the service, not
       that of the real buffer. Expected rc: 0 for a whole text, 316 for one cut to fit, 317 for a
       number not in the file, 320 for more than nine inserts. */
    unsigned number, count, cb_buf, rc;
    const char *text;  /* the bytes expected in the buffer */
};

/* Texts of msgtest.msg with and without inserts, and cut to fit. */
static const struct FetchCase kFetchCases[] = {
    {1, 0, 140, 0, "Plain text."},
    {2, 9, 140, 0, "Inserts one and two, last nine."},
    {2, 2, 140, 0, "Inserts one and two, last %9."},
    {2, 0, 140, 0, "Inserts %1 and %2, last %9."},
    {3, 2, 140, 0, "Again oneone, missing %3, percent %% and %0 and 100%"},
    {4, 0, 140, 0, "First part, second part and a third."},
    {5, 0, 140, 0, " blanks kept  "},
    {6, 0, 140, 0, "Escapes:\ttab \\ \n\r and literal \\( \\{ \\x \\"},
    {7, 0, 140, 0, ""},
    {7, 0, 0, 0, ""},
    {100, 0, 10, 0, "0123456789"},
    {100, 0, 9, 316, "012345678"},
    {100, 0, 0, 316, ""},
    {2, 1, 10, 316, "Inserts on"},
    {2, 9, 29, 316, "Inserts one and two, last nin"},
    {8, 0, 140, 317, ""},
    {5300, 0, 140, 317, ""},
    {1, 10, 140, 320, ""},
};

/* The limit applies after the inserts are filled in: message 2 with nine inserts has 31
   characters, so a size of 29 gives 316 and the text up to "nin". A text that fits exactly, such
   as ten characters in ten bytes, gives 0. */
static void test_fetch(void) {
    for (unsigned i = 0; i < sizeof kFetchCases / sizeof kFetchCases[0]; ++i) {
        const struct FetchCase *c = &kFetchCases[i];
        char buf[160];
        memset(buf, '#', sizeof buf);
        /* A value no case expects, so that the length must be set on failures too, where it is 0. */
        uint32_t len = 12345;
        uint32_t rc = DosGetMessage(kInserts, c->count, buf, c->cb_buf, c->number, "MSGTEST.MSG", &len);
        CHECK_EQ(rc, c->rc);
        CHECK_EQ(len, strlen(c->text));
        CHECK(memcmp(buf, c->text, strlen(c->text)) == 0);
        /* This also shows that the service adds no terminating null. */
        CHECK_EQ(buf[strlen(c->text)], '#'); /* nothing written past the text */
    }
}

static void test_arguments(void) {
    char buf[32];
    uint32_t len;
    CHECK_EQ(DosGetMessage(0, 0, buf, sizeof buf, 1, "MSGTEST.MSG", 0), 87);
    CHECK_EQ(DosGetMessage(0, 1, buf, sizeof buf, 1, "MSGTEST.MSG", &len), 87);
    /* A null buffer is refused here because the size given with it is not zero. */
    CHECK_EQ(DosGetMessage(0, 0, 0, 5, 1, "MSGTEST.MSG", &len), 87);
    CHECK_EQ(DosGetMessage(0, 0, buf, sizeof buf, 1, 0, &len), 87);
    /* A null entry inside the table is accepted and inserted as an empty text, which leaves two
       blanks after "Inserts". With a count of 1, %2 and %9 stay as they are. */
    const char *null_insert[1] = {0};
    CHECK_EQ(DosGetMessage(null_insert, 1, buf, sizeof buf, 2, "MSGTEST.MSG", &len), 0);
    static const char no_insert[] = "Inserts  and %2, last %9.";
    CHECK(len == sizeof no_insert - 1 && memcmp(buf, no_insert, len) == 0);
    len = 77;
    CHECK_EQ(DosGetMessage(0, 0, buf, sizeof buf, 1, "NO-SUCH.MSG", &len), 2);
    CHECK_EQ(len, 0);
}

/* The regular-expression texts, found in the library's data directory. */
static void test_regex_texts(void) {
    static const char *const texts[16] = {
        "pattern not found", "invalid pattern", "invalid collating element",
        "invalid character class", "last character is \\", "invalid backreference number",
        "[] imbalance", "\\( \\) or ( ) imbalance", "\\{ \\} imbalence",
        "invalid \\{ \\} repetition", "invalid range expression", "out of memory",
        "*?+ not preceded by valid expression", "invalid multibyte character",
        "^ anchor not at beginning of pattern", "$ anchor not at end of pattern"};
    for (unsigned i = 0; i < 16; ++i) {
        /* One byte more than the 140 offered to the service, for the null the test adds itself. */
        char buf[141];
        uint32_t len = 0;
        CHECK_EQ(DosGetMessage(0, 0, buf, 140, 5301 + i, "ZEPCRERR.MSG", &len), 0);
        buf[len] = 0;
        CHECK_STR(buf, texts[i]);
    }
    uint32_t len;
    char buf[8];
    /* One past the last of the sixteen numbers, 5301 to 5316. */
    CHECK_EQ(DosGetMessage(0, 0, buf, sizeof buf, 5317, "ZEPCRERR.MSG", &len), 317);
}

/* ---- hand-built files ---------------------------------------------------- */

/* A valid file with messages 10 "ten" and 20 "twenty"; returns its size. */
static unsigned build_file(unsigned char *f) {
    /* A 16-byte header with the message count at 8 and the file size at 12, then 12-byte index
       entries of number, offset and length, then the texts from 40 on. */
    memcpy(f, "ZMSG\1\0\0\0", 8);
    ms_put32(f + 8, 2);
    ms_put32(f + 12, 16 + 24 + 9);
    ms_put32(f + 16, 10); ms_put32(f + 20, 40); ms_put32(f + 24, 3);
    ms_put32(f + 28, 20); ms_put32(f + 32, 43); ms_put32(f + 36, 6);
    memcpy(f + 40, "tentwenty", 9);
    return 49;
}

enum Damage { INTACT, EMPTY, SHORT_HEADER, MAGIC, VERSION, RESERVED, CUT_END, TRAILING_BYTE,
              COUNT_TOO_BIG, OFFSET_IN_INDEX, OFFSET_PAST_END, LENGTH_PAST_END, LENGTH_WRAPS,
              DESCENDING, DUPLICATE };

/* Returns the size to write. f needs room for 50 bytes, as TRAILING_BYTE adds one to the 49. */
static unsigned damage(unsigned char *f, enum Damage d) {
    unsigned n = build_file(f);
    switch (d) {
    case INTACT: break;
    case EMPTY: n = 0; break;
    case SHORT_HEADER: n = 10; break;
    case MAGIC: f[0] = 'X'; break;
    case VERSION: f[4] = 2; break;
    case RESERVED: f[6] = 1; break;
    case CUT_END: n -= 4; break;
    case TRAILING_BYTE: f[n++] = 'x'; break;
    /* Three entries would end the index at 16 + 36 = 52, beyond the file. */
    case COUNT_TOO_BIG: ms_put32(f + 8, 3); break;
    /* The index ends at 40, so 36 lies inside its last entry. */
    case OFFSET_IN_INDEX: ms_put32(f + 32, 36); break;
    case OFFSET_PAST_END: ms_put32(f + 32, 50); break;
    case LENGTH_PAST_END: ms_put32(f + 36, 7); break;
    /* In 32 bits 43 + 0xFFFFFFF0 wraps to 27, which a plain comparison of the sum with the file
       size would accept. */
    case LENGTH_WRAPS: ms_put32(f + 36, 0xFFFFFFF0u); break;
    case DESCENDING: ms_put32(f + 16, 30); break;
    /* Equal numbers are refused as well, so the index must rise strictly. */
    case DUPLICATE: ms_put32(f + 16, 20); break;
    }
    return n;
}

struct FormatCase {
    enum Damage damage;
    unsigned number, rc;
};

/* Files too short for their header or stated size give 318, other damage 319. Most damaged files
   are asked for message 10 even where only the entry of 20 is wrong, so the whole index has to be
   checked, not just the entry wanted. */
static const struct FormatCase kFormatCases[] = {
    {INTACT, 20, 0},          {INTACT, 15, 317},          {EMPTY, 10, 318},
    {SHORT_HEADER, 10, 318},  {CUT_END, 10, 318},         {MAGIC, 10, 319},
    {VERSION, 10, 319},       {RESERVED, 10, 319},        {TRAILING_BYTE, 10, 319},
    {COUNT_TOO_BIG, 10, 319}, {OFFSET_IN_INDEX, 10, 319}, {OFFSET_PAST_END, 10, 319},
    {LENGTH_PAST_END, 10, 319}, {LENGTH_WRAPS, 10, 319},  {DESCENDING, 10, 319},
    {DUPLICATE, 10, 319},
};

static void test_file_format(const char *dir) {
    char path[200];
    ms_join(path, dir, "/CASE.MSG", 0);
    for (unsigned i = 0; i < sizeof kFormatCases / sizeof kFormatCases[0]; ++i) {
        const struct FormatCase *c = &kFormatCases[i];
        unsigned char f[64];
        unsigned n = damage(f, c->damage);
        CHECK_EQ(ms_write_file(path, f, n), 0);
        char buf[32];
        uint32_t len = 99;
        uint32_t rc = DosGetMessage(0, 0, buf, sizeof buf, c->number, path, &len);
        if (rc != c->rc) {
            char num[24];
            th_write("   in format case ");
            th_write(th_num(i, num));
            th_write("\n");
        }
        CHECK_EQ(rc, c->rc);
        /* The one case expected to succeed asks for message 20, hence the fixed text. */
        if (c->rc == 0) CHECK(len == 6 && memcmp(buf, "twenty", 6) == 0);
        else CHECK_EQ(len, 0);
    }
    ms_remove(path);
}

/* Names with a directory are used as they stand: host forms, case folding,
 * and a directory where a file is expected. */
static void test_names(const char *dir) {
    char path[200], host[200], buf[32];
    unsigned char f[64];
    unsigned n = build_file(f);
    CHECK_EQ(ms_write_file(ms_join(path, dir, "/lower.msg", 0), f, n), 0);
    uint32_t len;
    /* C:\tmp\...\LOWER.MSG */
    ms_join(host, "C:", dir, "\\LOWER.MSG");
    for (char *p = host; *p; ++p)
        if (*p == '/') *p = '\\';
    CHECK_EQ(DosGetMessage(0, 0, buf, sizeof buf, 10, host, &len), 0);
    CHECK(len == 3 && memcmp(buf, "ten", 3) == 0);
    ms_remove(path);
    /* The same name must fail once the file is gone, so an earlier read may not answer for it. */
    CHECK_EQ(DosGetMessage(0, 0, buf, sizeof buf, 10, host, &len), 2);
    ms_join(path, dir, "/DIR.MSG", 0);
    CHECK_EQ(ms_sys(MS_MKDIR, (long)path, 0755, 0), 0);
    CHECK_EQ(DosGetMessage(0, 0, buf, sizeof buf, 10, path, &len), 2);
    ms_remove_dir(path);
}

int main(void) {
    test_fetch();
    test_arguments();
    test_regex_texts();
    char dir[120];
    CHECK_EQ(ms_scratch_dir(dir, "service"), 0);
    test_file_format(dir);
    test_names(dir);
    ms_remove_dir(dir);
    return TEST_DONE();
}
