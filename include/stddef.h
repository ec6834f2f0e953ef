/*
 * Takes ptrdiff_t and offsetof from the compiler, matching its pointer size and structure layout.
 */
#ifndef _STDDEF_H
#define _STDDEF_H
#include <_zepdefs.h>
typedef __PTRDIFF_TYPE__ ptrdiff_t;
#define offsetof(type, member) __builtin_offsetof(type, member)
#endif
