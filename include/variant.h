/* variant.h - the code points of the variant syntax characters in the
   current locale. */
#ifndef _VARIANT_H
#define _VARIANT_H
#include <_zepdefs.h>

struct variant {
    char *codeset;
    char backslash;
    char right_bracket;
    char left_bracket;
    char right_brace;
    char left_brace;
    char circumflex;
    char tilde;
    char exclamation_mark;
    char number_sign;
    char vertical_line;
    char dollar_sign;
    char commercial_at;
    char grave_accent;
};

_ZEP_BEGIN
struct variant *getsyntx(void);
_ZEP_END
#endif
