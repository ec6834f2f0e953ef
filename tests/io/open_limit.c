/* Too many open files: the handle limit is raised by 64 at a time up to the
 * host's ceiling (ZEPHOST_MAX_FH here); beyond it _open fails with errno 25
 * and fopen with errno 60 and host code 4. */
// zeptest: name=limit env=ZEPHOST_MAX_FH=96 stdout=passed,.0.failed
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include "harness.h"
#include "io_util.h"

int main(void) {
    static int handles[200];
    int n = 0;
    put_file("limit.tmp", "x", 1);
    errno = 0;
    while (n < 200) {
        int h = _open("limit.tmp", O_RDONLY, 0);
        if (h < 0) break;
        handles[n++] = h;
    }
    CHECK(n > 40 && n < 96);
    CHECK_EQ(errno, 25);
    errno = 0;
    FILE *f = fopen("limit.tmp", "r");
    CHECK(f == NULL);
    CHECK_EQ(errno, 60);
    CHECK_EQ(_doserrno, 4);
    CHECK_EQ(_dup(handles[0]), -1);
    CHECK_EQ(errno, 25);
    for (int i = 0; i < n; ++i) _close(handles[i]);
    f = fopen("limit.tmp", "r");
    CHECK(f != NULL);
    if (f) fclose(f);
    drop_file("limit.tmp");
    return TEST_DONE();
}
