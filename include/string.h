/* string.h */
#ifndef _STRING_H
#define _STRING_H
#include <_zepdefs.h>
/* Declares the memory and string calls of standard C, then extensions and POSIX additions. The mem
   forms work on a given count of bytes, while the str forms stop at a zero byte. Apart from strdup
   and strndup, which allocate their result, the copying forms write to a destination the caller
   supplies. */
_ZEP_BEGIN
void *memcpy(void *dst, const void *src, size_t n);
void *memmove(void *dst, const void *src, size_t n);
void *memset(void *dst, int c, size_t n);
int memcmp(const void *a, const void *b, size_t n);
void *memchr(const void *s, int c, size_t n);
char *strcpy(char *dst, const char *src);
/* Pads with zeros up to n, but writes no terminator when src has n or more characters. */
char *strncpy(char *dst, const char *src, size_t n);
char *strcat(char *dst, const char *src);
/* The count n excludes the terminator, so dst needs strlen(dst) + n + 1 bytes. */
char *strncat(char *dst, const char *src, size_t n);
int strcmp(const char *a, const char *b);
int strncmp(const char *a, const char *b, size_t n);
int strcoll(const char *a, const char *b);
size_t strxfrm(char *dst, const char *src, size_t n);
char *strchr(const char *s, int c);
char *strrchr(const char *s, int c);
size_t strspn(const char *s, const char *accept);
size_t strcspn(const char *s, const char *reject);
char *strpbrk(const char *s, const char *accept);
char *strstr(const char *hay, const char *needle);
char *strtok(char *s, const char *delim);
size_t strlen(const char *s);
char *strerror(int errnum);
char *_strerror(const char *prefix);

/* extensions */
int stricmp(const char *a, const char *b);
int strcmpi(const char *a, const char *b);
int strnicmp(const char *a, const char *b, size_t n);
int memicmp(const void *a, const void *b, unsigned int n);
char *strupr(char *s);
char *strlwr(char *s);
char *strrev(char *s);
char *strset(char *s, int c);
char *strnset(char *s, int c, size_t n);
char *strdup(const char *s);

/* POSIX */
size_t strnlen(const char *s, size_t max);
char *strtok_r(char *s, const char *delim, char **save);
void *memmem(const void *haystack, size_t n, const void *needle, size_t m);
char *stpcpy(char *dst, const char *src);
char *stpncpy(char *dst, const char *src, size_t n);
void *memccpy(void *dst, const void *src, int c, unsigned int n);
void _swab(char *src, char *dst, int n);

/* POSIX and C99: audit */
char *strndup(const char *s, size_t n);
int strerror_r(int errnum, char *buffer, size_t size);
char *strsignal(int sig);
int strcasecmp(const char *a, const char *b);
int strncasecmp(const char *a, const char *b, size_t n);
/* Keeps empty fields: "a,,b" split at "," gives "a", "" and "b", where strtok gives only "a" and
   "b". It advances *s, which becomes null after the last field. */
char *strsep(char **s, const char *delim);
/* Returns strlen(src), so a result of size or more means truncation. */
size_t strlcpy(char *dst, const char *src, size_t size);
size_t strlcat(char *dst, const char *src, size_t size);
void *memrchr(const void *s, int c, size_t n);
char *strchrnul(const char *s, int c);
char *strcasestr(const char *hay, const char *needle);
void explicit_bzero(void *s, size_t n);
_ZEP_END
#endif
