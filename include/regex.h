/* regex.h - regular expressions: compile a basic or extended expression
 * into a byte program (regcomp), search a string with it (regexec), turn
 * an error number into text (regerror) and release the program (regfree).
 *
 * The functions call the engine of the current collation locale; the
 * built-in engine matches by backtracking and reports the leftmost match,
 * preferring, at an alternation, the alternative whose match ends farthest.
 */
#ifndef _REGEX_H
#define _REGEX_H
#include <_zepdefs.h>

/* compile flags */
#define REG_EXTENDED 1
#define REG_ICASE    2
#define REG_NEWLINE  4
#define REG_NOSUB    8

/* execution flags (never overlap the compile flags) */
#define REG_NOTBOL 0x100
#define REG_NOTEOL 0x200

/* results of regcomp and regexec, and the numbers regerror knows */
#define REG_NOMATCH  1   /* no match */
#define REG_BADPAT   2   /* no program, or a damaged one */
#define REG_ECOLLATE 3   /* invalid collating element */
#define REG_ECTYPE   4   /* invalid character class */
#define REG_EESCAPE  5   /* the pattern ends with a lone backslash */
#define REG_ESUBREG  6   /* invalid back-reference number */
#define REG_EBRACK   7   /* a bracket expression is not closed */
#define REG_EPAREN   8   /* unbalanced or too many groups */
#define REG_EBRACE   9   /* a basic interval is not closed */
#define REG_BADBR    10  /* invalid interval */
#define REG_ERANGE   11  /* invalid range */
#define REG_ESPACE   12  /* out of memory, or the match exceeded its limits */
#define REG_BADRPT   13  /* a repetition with nothing before it */
#define REG_ECHAR    14  /* invalid multibyte character */
#define REG_EBOL     15  /* (text only) */
#define REG_EEOL     16  /* an item after the $ anchor */

typedef int regoff_t;

typedef struct {
    int re_nsub;                     /* parenthesized subexpressions */
    unsigned char *code;             /* the program, or null */
    int cflags;                      /* the compile flags as given */
    int erroffset;                   /* where a failed compile stopped */
    int code_length;                 /* bytes of program */
    unsigned short weight_min;       /* collation weights at compile time */
    unsigned short weight_max;
    unsigned char *group_start[10];  /* [0] the program, [n] group n's start */
    unsigned char *group_end[10];    /* [0] the final instruction, [n] group n's end */
    unsigned char first_bytes[256];  /* non-zero: a match may begin with that byte */
    unsigned char reserved[4];
} regex_t;

typedef struct {
    regoff_t rm_so;                  /* byte offset of the start, or -1 */
    regoff_t rm_eo;                  /* byte offset of the end, or -1 */
    short start_state;               /* shift states, always 0 */
    short end_state;
} regmatch_t;

_ZEP_BEGIN
int regcomp(regex_t *preg, const char *pattern, int cflags);
int regexec(const regex_t *preg, const char *string, size_t nmatch, regmatch_t pmatch[], int eflags);
size_t regerror(int errcode, const regex_t *preg, char *errbuf, size_t errbuf_size);
int regfree(regex_t *preg);        /* 0 */
_ZEP_END

#endif
