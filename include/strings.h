/* strings.h - the POSIX byte-string functions beyond string.h. */
#ifndef _STRINGS_H
#define _STRINGS_H
#include <_zepdefs.h>
/* Declares caseless comparison, byte and search calls that overlap with string.h. */
_ZEP_BEGIN
int strcasecmp(const char *a, const char *b);
int strncasecmp(const char *a, const char *b, size_t n);
void bzero(void *s, size_t n);
/* The source comes first, the reverse of memmove. */
void bcopy(const void *src, void *dst, size_t n);
int bcmp(const void *a, const void *b, size_t n);
char *index(const char *s, int c);
char *rindex(const char *s, int c);
/* Bits count from 1: ffs(8) is 4, ffs(0) is 0. */
int ffs(int i);
_ZEP_END
#endif
