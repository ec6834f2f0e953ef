/* system("exit 3") 200 times: the command processor's start and end (our
 * zepcmd, glibc's /bin/sh). */
#include <stdlib.h>

int main(void) {
    int sum = 0;
    for (int i = 0; i < 200; ++i) {
        int rc = system("exit 3");
#ifndef __ZEPCRT__
        rc = (rc >> 8) & 0xFF;   /* glibc: a wait status */
#endif
        sum += rc;
    }
    return sum == 600 ? 0 : 1;
}
