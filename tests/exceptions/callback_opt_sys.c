/* _callback_opt_sys(a, b, c, fn): the three values first, the function
 * last; fn receives them both on the stack and in EAX, EDX, ECX, so that it
 * may be compiled for either linkage, and its result is returned. */
#include <excpt.h>
#include "harness.h"

static int stack_linkage(int a, int b, int c) { return a * 10000 + b * 100 + c; }

static int __attribute__((regparm(3))) register_linkage(int a, int b, int c) {
    return a * 10000 + b * 100 + c;
}

/* reads only the stack, whatever the registers hold */
static int first_only(int a) { return -a; }

int main(void) {
    static const struct { int a, b, c; } kCases[] = {
        {1, 2, 3}, {0, 0, 0}, {-7, 45, 99}, {12, -3, 0}, {0, 0, 1},
    };
    for (unsigned i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        int a = kCases[i].a, b = kCases[i].b, c = kCases[i].c;
        int want = a * 10000 + b * 100 + c;
        CHECK_EQ(_callback_opt_sys(a, b, c, (void *)stack_linkage), want);
        CHECK_EQ(_callback_opt_sys(a, b, c, (void *)register_linkage), want);
        CHECK_EQ(_callback_opt_sys(a, b, c, (void *)first_only), -a);
    }
    return TEST_DONE();
}
