/* The "TEMPMEM" setting read at start-up: bit 0 of the flags word at offset
 * 32 of the record behind _PGLOBAL_PTR.  Arguments: the expected bit and the
 * length of the value as it reached the process (so that blanks and tabs
 * are known to have arrived). */
// zeptest: name=on env="TEMPMEM=on" args=1,2
// zeptest: name=upper_blank env="TEMPMEM=ON " args=1,3
// zeptest: name=mixed_tab env="TEMPMEM=On	" args=1,3
// zeptest: name=blanks_tabs env="TEMPMEM=oN 		 " args=1,6
// zeptest: name=split env="TEMPMEM=o n" args=0,3
// zeptest: name=trailing env="TEMPMEM=onx" args=0,3
// zeptest: name=blank_then_text env="TEMPMEM=on x" args=0,4
// zeptest: name=off env="TEMPMEM=off" args=0,3
// zeptest: name=leading_blank env="TEMPMEM= on" args=0,3
// zeptest: name=just_o env="TEMPMEM=o" args=0,1
// zeptest: name=empty env="TEMPMEM=" args=0,0
// zeptest: name=unset args=0,-1
#include <stdlib.h>
#include <string.h>
#include "harness.h"

int main(int argc, char **argv) {
    CHECK_EQ(argc, 3);
    if (argc != 3) return TEST_DONE();
    const volatile unsigned long *flags =
        (const volatile unsigned long *)((const char *)_PGLOBAL_PTR + 32);
    const char *value = getenv("TEMPMEM");
    long length = argv[2][0] == '-' ? -1 : argv[2][0] - '0';
    CHECK_EQ(value ? (long)strlen(value) : -1, length);
    CHECK_EQ(*flags & 1, argv[1][0] - '0');
    return TEST_DONE();
}
