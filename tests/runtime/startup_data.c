/* Per-process data as start-up leaves it. */
#include <stdlib.h>
#include "harness.h"

extern char *_tzname[2];
extern long _timezone;
extern int _daylight;

int main(void) {
    CHECK_STR(_tzname[0], "EST");
    CHECK_STR(_tzname[1], "EDT");
    CHECK_EQ(_timezone, 18000);
    CHECK_EQ(_daylight, 1);
    const volatile unsigned long *flags =
        (const volatile unsigned long *)((const char *)_PGLOBAL_PTR + 32);
    CHECK_EQ(*flags & 0xC0000006ul, 0x80000000ul);   /* initialised, nothing else yet */
    return TEST_DONE();
}
