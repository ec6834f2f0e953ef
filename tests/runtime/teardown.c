/* A user of the library that ends it once more than it started it brings
 * the attach count to zero: the library is torn down while the process
 * goes on.  What remains must not point into freed memory: the environment
 * is empty rather than a count of freed entries. */
#include <stdlib.h>
#include "harness.h"

struct EnvRecord { long count, size; char **vector; };

int main(void) {
    const struct EnvRecord *env = (const struct EnvRecord *)((const char *)_PGLOBAL_PTR + 36);
    CHECK(getenv("ZT_TEARDOWN") != 0);     /* set by the annotation below */
    CHECK(env->count > 0);
    _CRT_term();                          /* the start-up code's reference */
    _CRT_term();                          /* the library's own: teardown */
    CHECK(env->vector == 0);
    CHECK(_environ == 0);
    CHECK_EQ(env->count, 0);
    CHECK_EQ(env->size, 0);
    CHECK(getenv("ZT_TEARDOWN") == 0);
    return TEST_DONE();
}
// zeptest: name=environment env=ZT_TEARDOWN=1 stdout=^7.passed,.0.failed$
