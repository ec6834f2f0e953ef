/* Positions and buffers of disk streams: fseek beyond the end, text-mode
 * limits, devices, fgetpos/fsetpos, setvbuf rules, freopen in place,
 * _fdopen, and the wide-character functions in a single-byte code page. */
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <wchar.h>
#include "harness.h"
#include "io_util.h"

/* Checks where stream reads and writes land after seeks, reopening and buffer changes, and which
   errno each refusal leaves. The groups share pos.tmp, and those that depend on its content
   rewrite it first. check_closed_standard must come after check_reopen_fdopen, because it closes
   the stdin that the latter reopens in place. */
static void check_seek(void) {
    put_file("pos.tmp", "0123456789", 10);
    FILE *f = fopen("pos.tmp", "w+b");
    fwrite("abcdefghij", 1, 10, f);
    CHECK_EQ(fseek(f, 100, SEEK_END), 0);        /* 100 zero bytes longer */
    CHECK_EQ(ftell(f), 110);
    fputc('!', f);
    fclose(f);
    static char disk[200];
    long n = get_file("pos.tmp", disk, sizeof disk);
    /* 10 bytes written, 100 from the seek and the final '!' make 111. */
    CHECK_EQ(n, 111);
    int zeros = 1;
    for (int i = 10; i < 110; ++i) zeros &= disk[i] == 0;
    CHECK(zeros && disk[110] == '!');

    f = fopen("pos.tmp", "rb");
    CHECK_EQ(fseek(f, 100, SEEK_END), 0);         /* read only: stays at the end */
    CHECK_EQ(ftell(f), 111);
    errno = 0;
    CHECK_EQ(fseek(f, -1, SEEK_SET), 1);
    CHECK_EQ(errno, 22);
    CHECK_EQ(fseek(f, 0, 7), 1);
    CHECK_EQ(fseek(f, -200, SEEK_END), 1);
    CHECK_EQ(errno, 22);
    /* A refused seek on this binary stream sets the error state, so it is cleared before the valid
       seeks. */
    CHECK_EQ(ferror(f), 2);
    clearerr(f);
    CHECK_EQ(fseek(f, 5, SEEK_SET), 0);
    CHECK_EQ(fseek(f, 2, SEEK_CUR), 0);
    CHECK_EQ(ftell(f), 7);
    fpos_t p;
    CHECK_EQ(fgetpos(f, &p), 0);
    /* 5 + 2 = 7, and offset 7 of "abcdefghij" is 'h'. The saved position p stays 7 although this
       read moves on. */
    CHECK_EQ(fgetc(f), 'h');
    CHECK_EQ(fseek(f, -1, SEEK_END), 0);
    CHECK_EQ(fgetc(f), '!');
    CHECK_EQ(fsetpos(f, &p), 0);
    CHECK_EQ(ftell(f), 7);
    fclose(f);

    f = fopen("pos.tmp", "r");                    /* text */
    errno = 0;
    /* A text stream refuses a nonzero offset from the current position, while offset 0 from the
       end is accepted below. */
    CHECK_EQ(fseek(f, 10, SEEK_CUR), 1);
    CHECK_EQ(errno, 22);
    CHECK_EQ(ferror(f), 0);                       /* refused before any move */
    CHECK_EQ(fseek(f, 0, SEEK_END), 0);
    /* The file has 111 bytes. The binary read stream above stopped at the end instead of failing. */
    CHECK_EQ(fseek(f, 200, SEEK_SET), 1);         /* beyond the end of a text file */
    CHECK_EQ(errno, 22);
    fclose(f);

    f = fopen("/dev/null", "r+");                 /* a device */
    CHECK(f != NULL);
    errno = 0;
    CHECK_EQ(fseek(f, 0, SEEK_SET), 1);
    CHECK_EQ(errno, 19);
    CHECK_EQ(ftell(f), -1);
    CHECK_EQ(errno, 19);
    fclose(f);
}

static void check_setvbuf(void) {
    put_file("pos.tmp", "abc", 3);
    FILE *f = fopen("pos.tmp", "r");
    static char buf[64];
    errno = 0;
    CHECK(setvbuf(f, buf, _IOFBF, 0) != 0);
    CHECK_EQ(errno, 14);
    CHECK(setvbuf(f, NULL, 5, 0) != 0);
    CHECK_EQ(errno, 7);
    CHECK(setvbuf(NULL, NULL, _IONBF, 0) != 0);
    CHECK_EQ(errno, 12);
    /* The refused calls above leave the stream usable, and nothing has been read yet, so the
       buffer can still be set. */
    CHECK_EQ(setvbuf(f, buf, _IOFBF, sizeof buf), 0);
    CHECK_EQ(fgetc(f), 'a');
    /* Reading 'a' has already brought 'b' into buf. After that first read a further setvbuf is
       refused with 11. */
    CHECK(buf[1] == 'b');                         /* the program's buffer is used */
    CHECK(setvbuf(f, NULL, _IONBF, 0) != 0);
    CHECK_EQ(errno, 11);
    fclose(f);
}

static void check_reopen_fdopen(void) {
    errno = 0;
    CHECK(freopen("", "w", stdin) == NULL);       /* not the access of stdin */
    CHECK_EQ(errno, 3);
    CHECK(freopen("", "rb", stdin) == stdin);     /* changed in place */
    put_file("pos.tmp", "line one\nline two\n", 18);
    FILE *f = fopen("pos.tmp", "r");
    char line[32];
    CHECK(fgets(line, sizeof line, f) != NULL);
    FILE *g = freopen("pos.tmp", "rb", f);
    CHECK(g == f);
    CHECK(fgets(line, sizeof line, g) != NULL);
    /* One line was read before freopen, so getting "line one" again shows that the position went
       back to the start. */
    CHECK_STR(line, "line one\n");
    fclose(g);

    int h = _open("pos.tmp", O_RDONLY, 0);
    errno = 0;
    /* The handle is open for reading only, so a write stream on it is refused; the handle itself
       stays usable. */
    CHECK(_fdopen(h, "w") == NULL);
    CHECK_EQ(errno, 43);
    /* Moved to offset 5 first, so that reading "line one" from its beginning proves that _fdopen
       repositions the handle. */
    _lseek(h, 5, SEEK_SET);
    f = _fdopen(h, "r");                          /* starts at the start */
    CHECK(f != NULL);
    CHECK(fgets(line, sizeof line, f) != NULL);
    CHECK_STR(line, "line one\n");
    CHECK_EQ(_fileno(f), h);
    CHECK(_fdopen(h, "r, type=memory") == NULL);
    CHECK_EQ(errno, 3);
    /* Closes h as well, so there is no separate _close. */
    fclose(f);
}

static void check_wide(void) {
    FILE *f = fopen("pos.tmp", "w+");
    errno = 0;
    CHECK_EQ(fputwc(0x8140, f), WEOF);            /* no double-byte characters here */
    CHECK_EQ(errno, 52);
    clearerr(f);
    /* The result is the number of characters, 5 with the newline. */
    CHECK_EQ(fputws(L"wide\n", f), 5);
    CHECK_EQ(fputwc(L'x', f), L'x');
    rewind(f);
    wchar_t w[16];
    CHECK(fgetws(w, 16, f) == w);
    CHECK(w[0] == L'w' && w[4] == L'\n' && w[5] == 0);
    CHECK_EQ(fgetwc(f), L'x');
    CHECK_EQ(fgetwc(f), WEOF);
    CHECK_EQ(ungetwc(L'y', f), L'y');
    /* A wide push-back after the end of the file can be read back by the byte function. */
    CHECK_EQ(fgetc(f), 'y');
    CHECK_EQ(ungetwc(0x8140, f), WEOF);
    fclose(f);
}

/* A closed standard stream refuses further use. */
static void check_closed_standard(void) {
    CHECK_EQ(fclose(stdin), 0);
    errno = 0;
    CHECK_EQ(fgetc(stdin), EOF);
    CHECK_EQ(errno, 30);
    char line[8];
    CHECK(fgets(line, sizeof line, stdin) == NULL);
}

int main(void) {
    check_seek();
    check_setvbuf();
    check_reopen_fdopen();
    check_wide();
    check_closed_standard();
    drop_file("pos.tmp");
    return TEST_DONE();
}
