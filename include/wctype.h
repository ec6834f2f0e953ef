/* wctype.h - wide-character classes and case mapping of the current locale. */
#ifndef _WCTYPE_H
#define _WCTYPE_H
#include <_zepdefs.h>

#ifndef _WINT_T_DEFINED
#define _WINT_T_DEFINED
typedef __WINT_TYPE__ wint_t;
#endif
typedef int wctype_t;

#ifndef WEOF
#define WEOF ((wint_t)-1)
#endif

_ZEP_BEGIN
int iswalnum(wint_t wc);
int iswalpha(wint_t wc);
int iswblank(wint_t wc);
int iswcntrl(wint_t wc);
int iswdigit(wint_t wc);
int iswgraph(wint_t wc);
int iswlower(wint_t wc);
int iswprint(wint_t wc);
int iswpunct(wint_t wc);
int iswspace(wint_t wc);
int iswupper(wint_t wc);
int iswxdigit(wint_t wc);
wint_t towlower(wint_t wc);
wint_t towupper(wint_t wc);
wctype_t wctype(const char *name);
int iswctype(wint_t wc, wctype_t mask);
typedef int wctrans_t;
wctrans_t wctrans(const char *name);
wint_t towctrans(wint_t wc, wctrans_t mapping);

/* members of the named class: stores the class's zero-terminated member
   string and returns the member count, or returns -1 for an unknown name */
int cclass(const char *name, wchar_t **members);
_ZEP_END
#endif
