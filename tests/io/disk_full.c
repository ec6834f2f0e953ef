/* A full disk (/dev/full): short writes put the stream in the error state,
 * fclose reports the loss, and _fcloseall closes every other stream even
 * when one of them cannot be written. */
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include "harness.h"
#include "io_util.h"

int main(void) {
    /* buffered: the loss shows at the flush and at the close */
    FILE *f = fopen("/dev/full", "w");
    CHECK(f != NULL);
    CHECK_EQ(fputs("data", f), 4);           /* accepted into the buffer */
    errno = 0;
    CHECK_EQ(fflush(f), EOF);
    CHECK_EQ(errno, 60);
    CHECK_EQ(_doserrno, 29);                 /* the host wrote less than asked */
    CHECK_EQ(ferror(f), 2);
    CHECK_EQ(fputc('x', f), EOF);            /* refused in the error state */
    CHECK_EQ(errno, 8);
    CHECK_EQ(fclose(f), EOF);                /* a close that lost data */

    /* unbuffered: the write itself fails */
    f = fopen("/dev/full", "wb");
    setvbuf(f, NULL, _IONBF, 0);
    CHECK_EQ(fwrite("abc", 1, 3, f), 0);
    CHECK_EQ(ferror(f), 2);
    CHECK_EQ(fclose(f), EOF);

    /* a full buffer of a line-buffered stream */
    f = fopen("/dev/full", "w");
    setvbuf(f, NULL, _IOLBF, 16);
    CHECK_EQ(fputs("line\n", f), EOF);
    CHECK_EQ(fclose(f), EOF);

    /* the handle layer reports a short write as errno 45 */
    int h = _open("/dev/full", O_WRONLY | O_BINARY, 0);
    errno = 0;
    CHECK_EQ(_write(h, "abc", 3), -1);
    CHECK_EQ(errno, 45);
    _close(h);

    /* _fcloseall goes on past the stream that cannot be written */
    FILE *full = fopen("/dev/full", "w");
    FILE *a = fopen("full_a.tmp", "w");
    FILE *b = fopen("full_b.tmp", "w");
    fputs("lost", full);
    fputs("kept a", a);
    fputs("kept b", b);
    CHECK_EQ(_fcloseall(), -1);
    char disk[16];
    CHECK(same_bytes(disk, get_file("full_a.tmp", disk, sizeof disk), "kept a", 6));
    CHECK(same_bytes(disk, get_file("full_b.tmp", disk, sizeof disk), "kept b", 6));
    CHECK_EQ(fclose(a), EOF);                /* all closed: no longer listed */
    CHECK_EQ(fflush(stdout), 0);              /* the standard streams stay open */
    CHECK_EQ(fputs("", stderr), 0);
    CHECK_EQ(ferror(stderr), 0);
    CHECK_EQ(_fcloseall(), 0);
    drop_file("full_a.tmp");
    drop_file("full_b.tmp");
    return TEST_DONE();
}
