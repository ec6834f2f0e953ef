/* alloca.h - memory from the caller's stack frame. */
#ifndef _ALLOCA_H
#define _ALLOCA_H
#include <_zepdefs.h>
#define alloca(size) __builtin_alloca(size)
#endif
