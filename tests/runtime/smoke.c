/* The runtime frame: start-up data, per-thread record, error numbers. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

/* Checks start-up state from main; errno must be read as zero before 13 is stored to show that
   _errno() points at the same variable. */
int main(int argc, char **argv) {
    CHECK(argc >= 1);
    CHECK(argv[0] != 0);
    CHECK_EQ(errno, 0);
    errno = 13;
    CHECK_EQ(*_errno(), 13);
    CHECK_EQ(*__threadid(), 1);
    CHECK(memcmp(_PGLOBAL_PTR, "QRT3GLOB", 8) == 0);
    CHECK_EQ(_osmode, 1);
    CHECK(_environ != 0);
    void *p = malloc(100);
    CHECK(p != 0);
    return TEST_DONE();
}
