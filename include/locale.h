/* locale.h - locale categories and the numeric and monetary conventions. */
#ifndef _LOCALE_H
#define _LOCALE_H
#include <_zepdefs.h>

#define LC_ALL      (-1)
#define LC_COLLATE  0
#define LC_CTYPE    1
#define LC_NUMERIC  2
#define LC_MONETARY 3
#define LC_TIME     4
#define LC_TOD      5
#define LC_MESSAGES 6
#define LC_SYNTAX   7

struct lconv {
    char *decimal_point;
    char *thousands_sep;
    char *grouping;
    char *int_curr_symbol;
    char *currency_symbol;
    char *mon_decimal_point;
    char *mon_thousands_sep;
    char *mon_grouping;
    char *positive_sign;
    char *negative_sign;
    char int_frac_digits;   /* the char fields hold 0xFF when not available */
    char frac_digits;
    char p_cs_precedes;
    char p_sep_by_space;
    char n_cs_precedes;
    char n_sep_by_space;
    char p_sign_posn;
    char n_sign_posn;
    char *left_parenthesis;
    char *right_parenthesis;
    char *debit_sign;
    char *credit_sign;
};

_ZEP_BEGIN
char *setlocale(int category, const char *locale);
struct lconv *localeconv(void);

/* collation queries: collation values are wide values up to the locale's
 * highest character, then the ids of its multi-character elements */
int collequiv(int c, wchar_t **list);
int collorder(wchar_t **list);
int collrange(int lo, int hi, wchar_t **list);
char *colltostr(int c);
int getmccoll(char **p);
int getwmccoll(wchar_t **pw);
int ismccollel(int c);
int maxcoll(void);
int strtocoll(char *s);

/* yes/no replies: 1 affirmative, 0 negative, -1 neither */
int _rpmatch(const char *response);
_ZEP_END
#endif
