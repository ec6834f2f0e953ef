/* stdlib.h */
#ifndef _STDLIB_H
#define _STDLIB_H
#include <_zepdefs.h>

/* Declares the general C runtime: allocation, termination, environment, path names, number
   conversion, searching, multibyte text, threads and start-up data. With __DEBUG_ALLOC__ defined,
   the last lines pull in umalloc.h, whose macros turn allocation calls into forms that carry file
   and line. If umalloc.h was included first, those macros already exist here, and the
   parenthesised prototypes keep them from expanding inside the declarations. */
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
#define RAND_MAX 32767
/* Reads a variable, so it is no constant expression and cannot size a static array. */
#define MB_CUR_MAX (_mb_cur_max)

_ZEP_BEGIN
typedef struct { int quot; int rem; } div_t;
typedef struct { long quot; long rem; } ldiv_t;
typedef struct { long long quot; long long rem; } lldiv_t;

/* allocation (names in parentheses: a program compiled with
 * __DEBUG_ALLOC__ defined gets the debugging forms through <umalloc.h>) */
void *(malloc)(size_t size);
void *(calloc)(size_t count, size_t size);
/* On failure the result is null and the old block stays allocated, so keep the old pointer until
   the result is tested. */
void *(realloc)(void *ptr, size_t size);
void (free)(void *ptr);
size_t _msize(void *ptr);
int (_heapmin)(void);

/* termination */
void exit(int status) _ZEP_NORETURN;
void _exit(int status) _ZEP_NORETURN;
void abort(void) _ZEP_NORETURN;
int atexit(void (*routine)(void));
typedef int (*_onexit_t)(void);
_onexit_t _onexit(_onexit_t routine);
void _terminate(int code) _ZEP_NORETURN;
void _Exit(int status) _ZEP_NORETURN;

/* environment */
char *getenv(const char *name);
int _putenv(const char *entry);
int putenv(const char *entry);
void _searchenv(const char *name, const char *var, char *path);
int system(const char *command);

/* path names (os/): sizes of a full path and of its parts, terminators included */
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
char *_fullpath(char *buffer, const char *path, size_t size);
/* No buffer size is passed. The part limits add up to 3 + 256 + 256 + 256 = 771, so parts within
   their limits can still join into more than _MAX_PATH bytes. */
void _makepath(char *path, const char *drive, const char *dir, const char *name, const char *ext);
void _splitpath(const char *path, char *drive, char *dir, char *name, char *ext);

/* numeric conversion */
char *_itoa(int value, char *buf, int radix);
/* The buffer must hold the longest result: radix 2 of a 32-bit long takes 32 digits and a
   terminator, 33 bytes. */
char *_ltoa(long value, char *buf, int radix);
char *_ultoa(unsigned long value, char *buf, int radix);
int atoi(const char *s);
long atol(const char *s);
double atof(const char *s);
long double _atold(const char *s);
long strtol(const char *s, char **end, int base);
unsigned long strtoul(const char *s, char **end, int base);
long long strtoll(const char *s, char **end, int base);
unsigned long long strtoull(const char *s, char **end, int base);
long long atoll(const char *s);
float strtof(const char *s, char **end);
double strtod(const char *s, char **end);
long double strtold(const char *s, char **end);
double _strtodieee(const char *s, char **end);
double _atofieee(const char *s);
char *_ecvt(double value, int ndigits, int *dec, int *sign);
/* Here ndigits counts places after the point, in _ecvt all digits: 123.456 gives "12346" for 2
   places and "1235" for 4 digits, both with *dec 3. */
char *_fcvt(double value, int ndigits, int *dec, int *sign);
char *_gcvt(double value, int ndigits, char *buf);

/* arithmetic, sorting, searching */
int abs(int n);
/* Truncates toward zero, and rem takes the sign of num: div(-7, 2) gives -3 and -1. */
div_t div(int num, int den);
long labs(long n);
ldiv_t ldiv(long num, long den);
long long llabs(long long n);
lldiv_t lldiv(long long num, long long den);
int rand(void);
void srand(unsigned int seed);
void qsort(void *base, size_t n, size_t size, int (*cmp)(const void *, const void *));
void *bsearch(const void *key, const void *base, size_t n, size_t size,
              int (*cmp)(const void *, const void *));
void *_lfind(const void *key, const void *base, unsigned int *n, unsigned int size,
             int (*cmp)(const void *, const void *));
/* Appends a missing key and raises *n, so base needs room for one more element; _lfind only
   searches. */
void *_lsearch(const void *key, void *base, unsigned int *n, unsigned int size,
               int (*cmp)(const void *, const void *));

/* multibyte */
int mblen(const char *s, size_t n);
int mbtowc(wchar_t *wc, const char *s, size_t n);
size_t mbstowcs(wchar_t *dst, const char *src, size_t n);
int wctomb(char *s, wchar_t wc);
size_t wcstombs(char *dst, const wchar_t *src, size_t n);

/* threads */
int _beginthread(void (*start)(void *), void *stack, unsigned stack_size, void *arg);
void _endthread(void);
void **_threadstore(void);
void **__cppstore(void);
unsigned long *__threadid(void);
/* Expands to a pointer, so the thread number is read as *_threadid. */
#define _threadid (__threadid())

/* runtime messages */
char *_GetErrMsg(int *errnum, const char *prefix);
unsigned int _PrintErrMsg(int number, const char *const *inserts, int count);
int _set_crt_msg_handle(int handle);

/* runtime start-up and per-process data */
int _CRT_init(void);
void _CRT_term(void);
extern void *_PGLOBAL_PTR;
extern unsigned char _osmajor;
extern unsigned char _osminor;
extern unsigned long _osmode;
extern char **_environ;
extern int _mb_cur_max;

/* POSIX and C99: audit */
int setenv(const char *name, const char *value, int overwrite);
int unsetenv(const char *name);
int mkstemp(char *name);
char *mkdtemp(char *name);
char *realpath(const char *path, char *resolved);
/* Returns the error number itself; the block goes to *result. */
int posix_memalign(void **result, size_t alignment, size_t size);
void *aligned_alloc(size_t alignment, size_t size);
long random(void);
void srandom(unsigned int seed);
int rand_r(unsigned int *seed);
void *reallocarray(void *block, size_t count, size_t size);   /* ENOMEM on overflow */
_ZEP_END
#ifdef __DEBUG_ALLOC__
#include <umalloc.h>
#endif
#endif
