/* Wide characters on streams in a double-byte code page: a lead byte and a
 * trail byte per character, both push-back places for one character, and
 * the refusals of malformed characters. */
// zeptest: name=cp932 env=ZEPHOST_CODEPAGE=932 stdout=passed,.0.failed
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include "harness.h"
#include "io_util.h"

int main(void) {
    CHECK_EQ(MB_CUR_MAX, 2);
    FILE *f = fopen("wide.tmp", "w+b");
    CHECK_EQ(fputwc(0x8140, f), 0x8140);
    CHECK_EQ(fputwc(L'a', f), L'a');
    errno = 0;
    CHECK_EQ(fputwc(0x81, f), WEOF);          /* a lead byte alone */
    CHECK_EQ(errno, 52);
    clearerr(f);
    CHECK_EQ(fputwc(0x8100, f), WEOF);        /* a zero trail byte */
    CHECK_EQ(errno, 52);
    clearerr(f);
    CHECK_EQ(fputwc(0x4142, f), WEOF);        /* high byte not a lead byte */
    clearerr(f);
    const wchar_t text[] = {0x889f, L'\n', 0};
    CHECK_EQ(fputws(text, f), 2);
    rewind(f);
    CHECK_EQ(fgetwc(f), 0x8140);
    CHECK_EQ(fgetwc(f), L'a');
    wchar_t line[8];
    CHECK(fgetws(line, 8, f) == line);
    CHECK(line[0] == 0x889f && line[1] == L'\n' && line[2] == 0);
    CHECK_EQ(ungetwc(0x8140, f), 0x8140);     /* both push-back places */
    CHECK_EQ(fgetc(f), 0x81);
    CHECK_EQ(fgetc(f), 0x40);
    CHECK_EQ(ungetc('x', f), 'x');
    CHECK_EQ(ungetwc(0x8140, f), WEOF);       /* only one place left */
    CHECK_EQ(fgetc(f), 'x');                  /* the failed push took nothing */
    CHECK_EQ(fgetc(f), EOF);
    fclose(f);

    char disk[16];
    long n = get_file("wide.tmp", disk, sizeof disk);
    CHECK(same_bytes(disk, n, "\x81\x40" "a\x88\x9f\n", 6));

    put_file("wide.tmp", "\x81", 1);           /* a lead byte at the end */
    f = fopen("wide.tmp", "rb");
    errno = 0;
    CHECK_EQ(fgetwc(f), WEOF);
    CHECK_EQ(errno, 52);
    fclose(f);
    drop_file("wide.tmp");
    return TEST_DONE();
}
