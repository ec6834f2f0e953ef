/* stdio.h - streams, formatted input and output, temporary files. */
#ifndef _STDIO_H
#define _STDIO_H
#include <_zepdefs.h>
#include <stdarg.h>

_ZEP_BEGIN
/* A stream is a pointer to its control block (io/). */
typedef struct _FCB FILE;

/* ---- streams: control block, standard streams, opening, buffering ---- */
#define EOF (-1)
#define BUFSIZ 4096
#define FOPEN_MAX 20
#define FILENAME_MAX 260
#define _IOFBF 1   /* full buffering */
#define _IOLBF 2   /* line buffering */
#define _IONBF 3   /* no buffering */
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2

/* A position: the byte offset in the first word; for a memory file the
 * block in the first and the offset within it in the second. */
typedef struct _fpos_t { long _fpos1; long _fpos2; } fpos_t;

extern FILE *stdin;
extern FILE *stdout;
extern FILE *stderr;

FILE *fopen(const char *name, const char *mode);
FILE *freopen(const char *name, const char *mode, FILE *stream);
FILE *_fdopen(int handle, const char *mode);
int fclose(FILE *stream);
int _fcloseall(void);
int fflush(FILE *stream);
int _flushall(void);
int setvbuf(FILE *stream, char *buffer, int mode, size_t size);
void setbuf(FILE *stream, char *buffer);


/* ---- stream reading, writing and positioning ------------------------- */
#ifndef _WINT_T_DEFINED
#define _WINT_T_DEFINED
typedef __WINT_TYPE__ wint_t;
#endif
#ifndef WEOF
#define WEOF ((wint_t)-1)
#endif

int fgetc(FILE *stream);
int getc(FILE *stream);
int getchar(void);
int _fgetchar(void);
int fputc(int c, FILE *stream);
int putc(int c, FILE *stream);
int putchar(int c);
int _fputchar(int c);
char *fgets(char *buffer, int size, FILE *stream);
char *gets(char *buffer);
int fputs(const char *string, FILE *stream);
int puts(const char *string);
size_t fread(void *buffer, size_t size, size_t count, FILE *stream);
size_t fwrite(const void *buffer, size_t size, size_t count, FILE *stream);
int ungetc(int c, FILE *stream);
int fseek(FILE *stream, long offset, int origin);
long ftell(FILE *stream);
int fgetpos(FILE *stream, fpos_t *pos);
int fsetpos(FILE *stream, const fpos_t *pos);
void rewind(FILE *stream);
int feof(FILE *stream);
int ferror(FILE *stream);
void clearerr(FILE *stream);
int _fileno(FILE *stream);
void perror(const char *prefix);

wint_t fgetwc(FILE *stream);
wint_t getwc(FILE *stream);
wint_t getwchar(void);
wint_t fputwc(wint_t wc, FILE *stream);
wint_t putwc(wint_t wc, FILE *stream);
wint_t putwchar(wint_t wc);
wchar_t *fgetws(wchar_t *buffer, int size, FILE *stream);
int fputws(const wchar_t *string, FILE *stream);
wint_t ungetwc(wint_t wc, FILE *stream);


/* ---- formatted output ----------------------------------------------- */
/* The "ieee" forms print infinities and NaNs as text and know "%F". */
int printf(const char *format, ...);
int _printf_ansi(const char *format, ...);
int _printfieee(const char *format, ...);
int vprintf(const char *format, va_list args);
int _vprintfieee(const char *format, va_list args);
int fprintf(FILE *stream, const char *format, ...);
int _fprintf_ansi(FILE *stream, const char *format, ...);
int _fprintfieee(FILE *stream, const char *format, ...);
int vfprintf(FILE *stream, const char *format, va_list args);
int _vfprintfieee(FILE *stream, const char *format, va_list args);
int sprintf(char *buf, const char *format, ...);
int _sprintf_ansi(char *buf, const char *format, ...);
int _sprintfieee(char *buf, const char *format, ...);
int vsprintf(char *buf, const char *format, va_list args);
int _vsprintfieee(char *buf, const char *format, va_list args);
int _swprintf_ansi(wchar_t *buf, size_t n, const wchar_t *format, ...);
int _swprintfieee(wchar_t *buf, size_t n, const wchar_t *format, ...);
int vswprintf(wchar_t *buf, size_t n, const wchar_t *format, va_list args);
int _vswprintfieee(wchar_t *buf, size_t n, const wchar_t *format, va_list args);
/* The engine: target kind 0 array, 1 stream, 3 console, 4 wide intermediate. */
int __dofmto(int kind, void *target, const char *format, va_list args, int ieee);


/* ---- formatted input ------------------------------------------------ */
/* The "ieee" forms also read infinity and NaN and know "%F". */
int scanf(const char *format, ...);
int _scanf_ansi(const char *format, ...);
int _scanfieee(const char *format, ...);
int fscanf(FILE *stream, const char *format, ...);
int _fscanf_ansi(FILE *stream, const char *format, ...);
int _fscanfieee(FILE *stream, const char *format, ...);
int sscanf(const char *text, const char *format, ...);
int _sscanf_ansi(const char *text, const char *format, ...);
int _sscanfieee(const char *text, const char *format, ...);
int _swscanf_ansi(const wchar_t *text, const wchar_t *format, ...);
int _swscanfieee(const wchar_t *text, const wchar_t *format, ...);
/* The engine: source kind 0 string, 1 stream, 2 console, 4 wide copy. */
int __goscan(int kind, void *source, const char *format, va_list args, int ieee);


/* ---- C99 forms beyond the library's own ---------------------------------- */
int snprintf(char *buf, size_t size, const char *format, ...);
int vsnprintf(char *buf, size_t size, const char *format, va_list args);
int vscanf(const char *format, va_list args);
int vfscanf(FILE *stream, const char *format, va_list args);
int vsscanf(const char *text, const char *format, va_list args);
int swprintf(wchar_t *buf, size_t n, const wchar_t *format, ...);
int swscanf(const wchar_t *text, const wchar_t *format, ...);
int vswscanf(const wchar_t *text, const wchar_t *format, va_list args);

/* ---- POSIX names -------------------------------------------------------- */
FILE *fdopen(int handle, const char *mode);
int fileno(FILE *stream);

/* ---- temporary files and file names --------------------------------- */
int remove(const char *path);
int rename(const char *old_name, const char *new_name);
#define L_tmpnam 260
#define TMP_MAX 100000
FILE *tmpfile(void);
char *tmpnam(char *buffer);
char *_tempnam(const char *directory, const char *prefix);
int _rmtmp(void);

/* ---- POSIX and C99: audit ------------------------------------------------ */
#ifndef _SSIZE_T_DEFINED
#define _SSIZE_T_DEFINED
typedef int ssize_t;
#endif
#ifndef _OFF_T_DEFINED
#define _OFF_T_DEFINED
typedef long off_t;
#endif
#define P_tmpdir "."
ssize_t getdelim(char **line, size_t *size, int delim, FILE *stream);
ssize_t getline(char **line, size_t *size, FILE *stream);
int fseeko(FILE *stream, off_t offset, int origin);
off_t ftello(FILE *stream);
char *tempnam(const char *directory, const char *prefix);
/* The stream's lock is not recursive: between flockfile and funlockfile
 * the thread uses only the _unlocked forms on that stream. */
void flockfile(FILE *stream);
void funlockfile(FILE *stream);
int getc_unlocked(FILE *stream);
int getchar_unlocked(void);
int putc_unlocked(int c, FILE *stream);
int putchar_unlocked(int c);
/* The host has no pipes: a command read from runs to its end first, one
 * written to runs at pclose; pclose gives its exit status as system does. */
FILE *popen(const char *command, const char *mode);
int pclose(FILE *stream);
int asprintf(char **result, const char *format, ...);
int vasprintf(char **result, const char *format, va_list args);
int dprintf(int handle, const char *format, ...);
int vdprintf(int handle, const char *format, va_list args);

_ZEP_END
#endif
