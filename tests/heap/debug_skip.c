/* Which of the first eleven debugging calls of a process verify the heap,
 * by VRTA_HEAP_SKIP: a verification that was given a file stores its line
 * as the heap's last check.  _heap_check verifies whatever the setting. */
// zeptest: name=every_call stdout=" 0 failed"
// zeptest: name=skip_3_2 env=VRTA_HEAP_SKIP=3,2 stdout=" 0 failed"
// zeptest: name=skip_3 env=VRTA_HEAP_SKIP=3 stdout=" 0 failed"
// zeptest: name=skip_0 env=VRTA_HEAP_SKIP=0 stdout=" 0 failed"
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"

static char arena[8192] __attribute__((aligned(16)));

int main(void) {
    const char *skip = getenv("VRTA_HEAP_SKIP");
    const char *expected = "11111111111";   /* call i verifies: expected[i - 1] */
    if (skip && strcmp(skip, "3,2") == 0) expected = "00001001001";
    if (skip && strcmp(skip, "3") == 0) expected = "00100100100";
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    char got[12] = {0};
    for (unsigned call = 1; call <= 11; ++call) {
        HV(h)->check_line = 0;
        _debug_umalloc(h, 4, "skip.c", call);
        got[call - 1] = HV(h)->check_line == call ? '1' : '0';
    }
    CHECK_STR(got, expected);
    HV(h)->check_line = 0;
    __uheap_check(h, "skip.c", 99);
    CHECK_EQ(HV(h)->check_line, 99);
    return TEST_DONE();
}
