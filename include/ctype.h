/* ctype.h - character classes and case mapping of the current locale.
 *
 * _ctype addresses three arrays of 257 short entries (class bits, upper-case
 * map, lower-case map), each indexable from EOF (-1) to 255.  The class
 * tests and case mappings below are macros that read one entry; the
 * functions of the same names exist as well: #undef a macro, or write the
 * name in parentheses, to call the function.
 */
#ifndef _CTYPE_H
#define _CTYPE_H
#include <_zepdefs.h>

/* class bits of the _ctype entries */
#define _CT_XDIGIT 0x0001
#define _CT_DIGIT  0x0002
#define _CT_SP     0x0004 /* the space character only */
#define _CT_SPACE  0x0008
#define _CT_PUNCT  0x0010
#define _CT_CNTRL  0x0020
#define _CT_LOWER  0x0040
#define _CT_UPPER  0x0080
#define _CT_ALPHA  0x0100
#define _CT_GRAPH  0x0200
#define _CT_PRINT  0x0400
#define _CT_ALNUM  0x0800
#define _CT_BLANK  0x1000

/* offsets of the case maps from the class bits */
#define _CT_UPPER_MAP 257
#define _CT_LOWER_MAP 514

_ZEP_BEGIN
/* the current locale's tables; rewritten when the locale changes */
extern const short *_ctype;
extern const unsigned char *_ctype_upperidx;
extern const unsigned char *_ctype_loweridx;
extern const unsigned char *_ctype_ctypeidx;
extern const unsigned short *_ctype_upper;
extern const unsigned short *_ctype_lower;
extern const unsigned short *_ctype_cmask;
extern const unsigned int *_ctype_mask;

int isalnum(int c);
int isalpha(int c);
int isblank(int c);
int iscntrl(int c);
int isdigit(int c);
int isgraph(int c);
int islower(int c);
int isprint(int c);
int ispunct(int c);
int isspace(int c);
int isupper(int c);
int isxdigit(int c);
int tolower(int c);
int toupper(int c);
_ZEP_END

#define isalnum(c) (_ctype[(c)] & _CT_ALNUM)
#define isalpha(c) (_ctype[(c)] & _CT_ALPHA)
#define isblank(c) (_ctype[(c)] & _CT_BLANK)
#define iscntrl(c) (_ctype[(c)] & _CT_CNTRL)
#define isdigit(c) (_ctype[(c)] & _CT_DIGIT)
#define isgraph(c) (_ctype[(c)] & _CT_GRAPH)
#define islower(c) (_ctype[(c)] & _CT_LOWER)
#define isprint(c) (_ctype[(c)] & _CT_PRINT)
#define ispunct(c) (_ctype[(c)] & _CT_PUNCT)
#define isspace(c) (_ctype[(c)] & _CT_SPACE)
#define isupper(c) (_ctype[(c)] & _CT_UPPER)
#define isxdigit(c) (_ctype[(c)] & _CT_XDIGIT)
#define toupper(c) ((int)_ctype[(c) + _CT_UPPER_MAP])
#define tolower(c) ((int)_ctype[(c) + _CT_LOWER_MAP])

#endif
