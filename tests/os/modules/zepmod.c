/* A loadable module for the module tests: one entry that uses the library. */
#include <string.h>

int zepmod_answer(const char *s) { return (int)strlen(s) + 40; }
