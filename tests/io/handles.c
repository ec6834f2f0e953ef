/* Low-level handles: opening flags and their errors, text-mode _read and
 * _write, positions, sizes, duplicates and modes. */
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <stdio.h>
#include "harness.h"
#include "io_util.h"

/* Checks the handle-level calls by comparing return values, errno and the bytes left on disk. Two
   tables drive the open and text-read checks; the other groups are fixed call sequences in which
   each step relies on the state left by the one before. The groups share scratch files, so their
   order in main matters: check_positions leaves h_pos.tmp twelve bytes long, and
   check_dup_and_modes and check_sharing open it without creating it. Expected errno values are the
   library's own numbers, written as literals. */
struct open_case {
    int flags;
    /* Third argument of _open. It matters when the call creates a file: 0 is refused with O_CREAT,
       yet accepted when h_exist.tmp is simply opened for reading. */
    int perm;
    const char *name;
    int err;   /* 0: must succeed */
};

/* Rows run from top to bottom. Only the last one should create h_new.tmp, and check_opens deletes
   it afterwards. */
static const struct open_case opens[] = {
    {O_RDONLY | O_TRUNC, S_IREAD | S_IWRITE, "h_exist.tmp", 36},
    {O_RDONLY | O_CREAT | O_EXCL, S_IREAD | S_IWRITE, "h_exist.tmp", 36},
    {O_WRONLY | O_CREAT, 0, "h_new.tmp", 36},            /* create needs a permission */
    {O_RDWR | O_TEXT | O_BINARY, 0, "h_exist.tmp", 36},
    {0, 0, "h_exist.tmp", 36},                            /* access value 0 */
    {3, 0, "h_exist.tmp", 36},
    {O_RDONLY, 0, "", 23},
    {O_RDONLY, 0, "h_missing.tmp", 23},
    {O_RDONLY, 0, "no_such_dir/x.tmp", 23},
    {O_RDWR | O_CREAT | O_EXCL, S_IREAD | S_IWRITE, "h_exist.tmp", 16},
    {O_RDONLY, 0, ".", 60},                               /* a directory */
    {O_RDONLY, 0, "h_exist.tmp", 0},
    {O_WRONLY | O_CREAT | O_TRUNC, S_IWRITE, "h_new.tmp", 0},
};

static void check_opens(void) {
    put_file("h_exist.tmp", "x", 1);
    for (size_t i = 0; i < sizeof opens / sizeof opens[0]; ++i) {
        /* Cleared for each row, so an errno left by the previous row cannot satisfy this one. */
        errno = 0;
        int h = _open(opens[i].name, opens[i].flags, opens[i].perm);
        if (opens[i].err == 0) {
            CHECK(h >= 0);
            if (h >= 0) _close(h);
        } else {
            CHECK_EQ(h, -1);
            CHECK_EQ(errno, opens[i].err);
        }
    }
    drop_file("h_new.tmp");
}

/* Lengths are stored beside the bytes, so a row can expect an empty result with got_len 0. */
struct read_case {
    const char *disk;
    int len;
    const char *got;
    int got_len;
};

/* A Ctrl-Z is dropped as the last byte of the file but kept in the middle. The literal is split
   before b because b is a hex digit and would otherwise join the \x1a escape. */
static const struct read_case text_reads[] = {
    {"a\r\nb", 4, "a\nb", 3},
    {"a\rb", 3, "ab", 2},            /* every CR is dropped */
    {"\x1a", 1, "", 0},
    {"a\x1a" "b", 3, "a\x1a" "b", 3},
    {"\r\r\r", 3, "", 0},
};

static void check_text_read(void) {
    for (size_t i = 0; i < sizeof text_reads / sizeof text_reads[0]; ++i) {
        put_file("h_text.tmp", text_reads[i].disk, (size_t)text_reads[i].len);
        int h = _open("h_text.tmp", O_RDONLY | O_TEXT, 0);
        char buf[16];
        int n = _read(h, buf, sizeof buf);
        CHECK(same_bytes(buf, n, text_reads[i].got, text_reads[i].got_len));
        _close(h);
    }
    /* data ending in a CR: returned without it, the position on it */
    put_file("h_text.tmp", "ab\rc", 4);
    int h = _open("h_text.tmp", O_RDONLY | O_TEXT, 0);
    char buf[8];
    CHECK_EQ(_read(h, buf, 3), 2);
    CHECK_EQ(_tell(h), 2);
    /* This read starts on the CR at offset 2, drops it and delivers only the c at offset 3. */
    CHECK_EQ(_read(h, buf, 3), 1);
    CHECK_EQ(buf[0], 'c');
    CHECK_EQ(_read(h, buf, 3), 0);
    _close(h);
}

static void check_text_write(void) {
    int h = _open("h_text.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_TEXT, S_IREAD | S_IWRITE);
    /* The result counts the caller's 2 bytes, although 3 reach the disk. */
    CHECK_EQ(_write(h, "x\n", 2), 2);
    _close(h);
    char disk[16];
    CHECK(same_bytes(disk, get_file("h_text.tmp", disk, sizeof disk), "x\r\n", 3));

    /* 5000 line feeds must become 10000 bytes. The 12000-byte buffer leaves room for surplus
       output to show up in the count. */
    static char lf[5000], out[12000];
    memset(lf, '\n', sizeof lf);
    h = _open("h_text.tmp", O_WRONLY | O_TRUNC | O_TEXT, 0);
    CHECK_EQ(_write(h, lf, sizeof lf), 5000);
    _close(h);
    long n = get_file("h_text.tmp", out, sizeof out);
    CHECK_EQ(n, 10000);
    int pairs = 1;
    for (long i = 0; i + 1 < n; i += 2) pairs &= out[i] == '\r' && out[i + 1] == '\n';
    CHECK(pairs);

    /* append to a text file ending in Ctrl-Z: the Ctrl-Z goes at open */
    put_file("h_text.tmp", "ab\x1a", 3);
    /* A read-only open must leave the Ctrl-Z in place, so the file still has 3 bytes; only the
       append open below removes it. */
    h = _open("h_text.tmp", O_RDONLY | O_TEXT, 0);
    _close(h);
    CHECK_EQ(get_file("h_text.tmp", disk, sizeof disk), 3);
    h = _open("h_text.tmp", O_WRONLY | O_APPEND | O_TEXT, 0);
    /* Measured before the write, which shows that the open itself shortened the file from 3 bytes
       to 2. The c then lands at offset 2. */
    CHECK_EQ(_filelength(h), 2);
    CHECK_EQ(_write(h, "c", 1), 1);
    _close(h);
    CHECK(same_bytes(disk, get_file("h_text.tmp", disk, sizeof disk), "abc", 3));
}

static void check_positions(void) {
    put_file("h_pos.tmp", "0123456789", 10);
    int h = _open("h_pos.tmp", O_RDWR | O_BINARY, 0);
    errno = 0;
    /* 3 is not one of the three seek origins. */
    CHECK_EQ(_lseek(h, 0, 3), -1);
    CHECK_EQ(errno, 36);
    errno = 0;
    CHECK_EQ(_lseek(h, -1, SEEK_SET), -1);
    CHECK_EQ(errno, 36);
    CHECK_EQ(_lseek(h, 4, SEEK_SET), 4);
    CHECK_EQ(_tell(h), 4);
    CHECK_EQ(__eof(h), 0);
    /* Asked again because __eof must not move the position. */
    CHECK_EQ(_tell(h), 4);
    CHECK_EQ(_lseek(h, 0, SEEK_END), 10);
    CHECK_EQ(__eof(h), 1);
    CHECK_EQ(_lseek(h, 3, SEEK_SET), 3);
    CHECK_EQ(_chsize(h, 20), 0);            /* longer: zeros, the position kept */
    CHECK_EQ(_tell(h), 3);
    CHECK_EQ(_filelength(h), 20);
    CHECK_EQ(_chsize(h, 5), 0);
    CHECK_EQ(_filelength(h), 5);
    _close(h);
    char disk[32];
    CHECK(same_bytes(disk, get_file("h_pos.tmp", disk, sizeof disk), "01234", 5));
    /* Growing from 5 to 12 bytes must add seven zeros. The earlier growth to 20 was checked by
       length only, so the content is checked here. */
    h = _open("h_pos.tmp", O_RDWR | O_BINARY, 0);
    CHECK_EQ(_chsize(h, 12), 0);
    _close(h);
    CHECK(same_bytes(disk, get_file("h_pos.tmp", disk, sizeof disk), "01234\0\0\0\0\0\0\0", 12));
    errno = 0;
    /* A handle that is not open gives 43, unlike the 36 for a bad origin or offset on an open one. */
    CHECK_EQ(_lseek(9999, 0, SEEK_SET), -1);
    CHECK_EQ(errno, 43);
}

static void check_dup_and_modes(void) {
    int h = _open("h_pos.tmp", O_RDONLY | O_TEXT, 0);
    int d = _dup(h);
    CHECK(d >= 0 && d != h);
    /* _setmode returns the previous mode, so the second call confirms that the first took effect. */
    CHECK_EQ(_setmode(d, O_BINARY), O_TEXT);   /* the copy had the text flag */
    CHECK_EQ(_setmode(d, O_BINARY), O_BINARY);
    errno = 0;
    CHECK_EQ(_setmode(d, 0x1234), -1);
    CHECK_EQ(errno, 36);
    int t = d + 5;
    CHECK_EQ(_dup2(h, t), 0);                   /* 0, not the handle */
    /* Closing t succeeds only if _dup2 really opened it; the second close below must then fail. */
    CHECK_EQ(_close(t), 0);
    errno = 0;
    CHECK_EQ(_dup2(h, -1), -1);
    CHECK_EQ(errno, 43);
    errno = 0;
    CHECK_EQ(_close(t), -1);
    CHECK_EQ(errno, 43);
    CHECK_EQ(_isatty(h), 0);
    _close(d);
    _close(h);
    h = _open("/dev/null", O_WRONLY, 0);
    CHECK_EQ(_isatty(h), 1);                    /* a character device */
    _close(h);
}

/* Sharing: deny-write keeps writers out, deny-none lets them in. */
static void check_sharing(void) {
    int a = _sopen("h_pos.tmp", O_RDONLY, SH_DENYWR, 0);
    CHECK(a >= 0);
    errno = 0;
    CHECK_EQ(_sopen("h_pos.tmp", O_WRONLY, SH_DENYNO, 0), -1);
    CHECK_EQ(errno, 24);
    /* A second reader fits beside a, which denies only writing. It is closed again so that a alone
       causes the next conflict. */
    int b = _sopen("h_pos.tmp", O_RDONLY, SH_DENYNO, 0);
    CHECK(b >= 0);
    _close(b);
    errno = 0;
    /* Sharing is checked both ways: the new open would deny reading, but a already has read
       access. */
    CHECK_EQ(_sopen("h_pos.tmp", O_RDONLY, SH_DENYRD, 0), -1);   /* a reads */
    CHECK_EQ(errno, 24);
    _close(a);
    a = _sopen("h_pos.tmp", O_WRONLY, SH_DENYRW, 0);
    CHECK(a >= 0);
    CHECK_EQ(_sopen("h_pos.tmp", O_RDONLY, SH_DENYNO, 0), -1);
    FILE *f = fopen("h_pos.tmp", "r");
    CHECK(f == NULL);
    /* The stream layer reports the conflict as 9, where _sopen gave 24 above. */
    CHECK_EQ(errno, 9);
    _close(a);
    /* Once a is closed its restriction is gone, and even read-write access is granted. */
    b = _sopen("h_pos.tmp", O_RDWR, SH_DENYNO, 0);
    CHECK(b >= 0);
    _close(b);
    errno = 0;
    /* An unknown sharing value is a bad argument (36), not a sharing conflict (24). */
    CHECK_EQ(_sopen("h_pos.tmp", O_RDONLY, 0x50, 0), -1);
    CHECK_EQ(errno, 36);
}

int main(void) {
    check_opens();
    check_text_read();
    check_text_write();
    check_positions();
    check_dup_and_modes();
    check_sharing();
    drop_file("h_exist.tmp");
    drop_file("h_text.tmp");
    drop_file("h_pos.tmp");
    return TEST_DONE();
}
