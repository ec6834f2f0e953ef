/* Memory files: blocks of 4088 data bytes, positions within and across
 * them, truncation and extension (which show zeros), several streams on one
 * file, and positions handed out by fgetpos always taken back. */
#include <errno.h>
#include <stdio.h>
#include "harness.h"
#include "io_util.h"

static char data[20000], back[20000];

static void fill(int n) {
    for (int i = 0; i < n; ++i) data[i] = (char)('A' + i % 23);
}

static void check_blocks_and_seeks(void) {
    FILE *f = fopen("mem1", "wb+, type=memory");
    CHECK(f != NULL);
    fill(5000);
    CHECK_EQ(fwrite(data, 1, 5000, f), 5000);
    CHECK_EQ(ftell(f), 5000);
    CHECK_EQ(fseek(f, 4088, SEEK_SET), 0);
    CHECK_EQ(ftell(f), 4088);
    CHECK_EQ(fgetc(f), data[4088]);
    CHECK_EQ(fseek(f, 5000, SEEK_SET), 0);
    CHECK_EQ(fgetc(f), EOF);
    CHECK_EQ(errno, 29);
    CHECK_EQ(fseek(f, 6000, SEEK_SET), 0);       /* extends: the new bytes are zeros */
    CHECK_EQ(ftell(f), 6000);
    CHECK_EQ(fseek(f, 0, SEEK_END), 0);
    CHECK_EQ(ftell(f), 6000);
    rewind(f);
    CHECK_EQ(fread(back, 1, sizeof back, f), 6000);
    int zeros = 1;
    for (int i = 5000; i < 6000; ++i) zeros &= back[i] == 0;
    CHECK(zeros);
    CHECK(memcmp(back, data, 5000) == 0);
    fclose(f);

    /* exactly one block, then a second */
    f = fopen("mem2", "w+b,type=memory");
    fill(4089);
    fwrite(data, 1, 4088, f);
    CHECK_EQ(ftell(f), 4088);
    fputc('z', f);
    CHECK_EQ(ftell(f), 4089);
    rewind(f);
    CHECK_EQ(fread(back, 1, sizeof back, f), 4089);
    CHECK_EQ(back[4088], 'z');
    fclose(f);

    /* a read stream cannot extend; relative seeks */
    f = fopen("mem1", "rb");                     /* found without a type keyword */
    CHECK(f != NULL);
    errno = 0;
    CHECK_EQ(fseek(f, 7000, SEEK_SET), 1);
    CHECK_EQ(errno, 22);
    clearerr(f);
    CHECK_EQ(fread(back, 1, 100, f), 100);
    CHECK_EQ(fseek(f, 0, SEEK_CUR), 0);
    CHECK_EQ(ftell(f), 100);
    CHECK_EQ(fseek(f, -10, SEEK_END), 0);
    CHECK_EQ(ftell(f), 5990);
    errno = 0;
    CHECK_EQ(setvbuf(f, NULL, _IOFBF, 0), 1);
    CHECK_EQ(errno, 39);
    CHECK_EQ(_fileno(f), -1);
    CHECK_EQ(errno, 39);
    fclose(f);
}

/* A truncated file shows zeros where its old bytes were, when extended. */
static void check_truncate_shows_zeros(void) {
    FILE *f = fopen("mem3", "wb,type=memory");
    memset(data, 'X', 9000);
    fwrite(data, 1, 9000, f);
    fclose(f);
    f = fopen("mem3", "wb+");                    /* truncates the closed file */
    CHECK(f != NULL);
    CHECK_EQ(fseek(f, 0, SEEK_END), 0);
    CHECK_EQ(ftell(f), 0);
    CHECK_EQ(fseek(f, 5000, SEEK_SET), 0);
    rewind(f);
    CHECK_EQ(fread(back, 1, sizeof back, f), 5000);
    int zeros = 1;
    for (int i = 0; i < 5000; ++i) zeros &= back[i] == 0;
    CHECK(zeros);
    fclose(f);
}

/* fgetpos at the end of a full block gives a position fsetpos takes. */
static void check_positions(void) {
    FILE *f = fopen("mem4", "wb+,type=memory");
    fill(8176);
    fwrite(data, 1, 4088, f);
    fpos_t end_of_block, later;
    CHECK_EQ(fgetpos(f, &end_of_block), 0);
    CHECK_EQ(fsetpos(f, &end_of_block), 0);       /* the file ends here */
    CHECK_EQ(fputc('n', f), 'n');
    fwrite(data, 1, 10, f);
    CHECK_EQ(fsetpos(f, &end_of_block), 0);
    CHECK_EQ(fgetc(f), 'n');
    rewind(f);
    fseek(f, 4088, SEEK_SET);
    CHECK_EQ(fgetpos(f, &later), 0);
    CHECK_EQ(fgetc(f), 'n');
    CHECK_EQ(fsetpos(f, &later), 0);
    CHECK_EQ(fgetc(f), 'n');
    CHECK_EQ(ungetc('q', f), 'q');               /* a push-back counts in the position */
    CHECK_EQ(ftell(f), 4088);
    fpos_t bogus = {12345, 7};
    errno = 0;
    CHECK_EQ(fsetpos(f, &bogus), 1);
    CHECK_EQ(errno, 20);
    fclose(f);
}

static void check_sharing_and_life(void) {
    FILE *w = fopen("mem5", "w,type=memory");
    fputs("first", w);
    errno = 0;
    CHECK(fopen("mem5", "w") == NULL);            /* open: cannot be truncated */
    CHECK_EQ(errno, 9);
    FILE *r = fopen("mem5", "r");                 /* each stream its own position */
    char line[16];
    CHECK(fgets(line, sizeof line, r) != NULL);
    CHECK_STR(line, "first");
    fputs(" second", w);
    CHECK(fgets(line, sizeof line, r) != NULL);
    CHECK_STR(line, " second");
    fclose(r);
    fclose(w);
    r = fopen("mem5", "r");                       /* lives on after its streams */
    CHECK(fgets(line, sizeof line, r) != NULL);
    CHECK_STR(line, "first second");
    CHECK_EQ(fgetc(r), EOF);
    CHECK_EQ(errno, 29);
    fclose(r);
    w = fopen("mem5", "a");
    fputs("!", w);
    fclose(w);
    r = fopen("mem5", "r, type=memory");
    CHECK(fgets(line, sizeof line, r) != NULL);
    CHECK_STR(line, "first second!");
    fclose(r);
    errno = 0;
    CHECK(fopen("mem_none", "r,type=memory") == NULL);
    CHECK_EQ(errno, 10);
    /* text memory streams keep their bytes as they are */
    w = fopen("mem6", "w,type=memory");
    fputs("a\nb\r\n", w);
    fclose(w);
    r = fopen("mem6", "rb");
    CHECK_EQ(fread(back, 1, 16, r), 5);
    CHECK(memcmp(back, "a\nb\r\n", 5) == 0);
    errno = 0;
    fclose(r);
    r = fopen("mem6", "r");
    CHECK_EQ(fseek(r, 2, SEEK_CUR), 1);           /* text rules still apply */
    CHECK_EQ(errno, 22);
    fclose(r);
}

int main(void) {
    check_blocks_and_seeks();
    check_truncate_shows_zeros();
    check_positions();
    check_sharing_and_life();
    return TEST_DONE();
}
