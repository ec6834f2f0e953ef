// The narrow class functions and case mappings: one entry of the current
// _ctype table each.  <ctype.h> gives the same operations as macros.
#include <ctype.h>

extern "C" {

/* isalnum */
int(isalnum)(int c) { return _ctype[c] & _CT_ALNUM; }
/* isalpha */
int(isalpha)(int c) { return _ctype[c] & _CT_ALPHA; }
/* isblank */
int(isblank)(int c) { return _ctype[c] & _CT_BLANK; }
/* iscntrl */
int(iscntrl)(int c) { return _ctype[c] & _CT_CNTRL; }
/* isdigit */
int(isdigit)(int c) { return _ctype[c] & _CT_DIGIT; }
/* isgraph */
int(isgraph)(int c) { return _ctype[c] & _CT_GRAPH; }
/* islower */
int(islower)(int c) { return _ctype[c] & _CT_LOWER; }
/* isprint */
int(isprint)(int c) { return _ctype[c] & _CT_PRINT; }
/* ispunct */
int(ispunct)(int c) { return _ctype[c] & _CT_PUNCT; }
/* isspace */
int(isspace)(int c) { return _ctype[c] & _CT_SPACE; }
/* isupper */
int(isupper)(int c) { return _ctype[c] & _CT_UPPER; }
/* isxdigit */
int(isxdigit)(int c) { return _ctype[c] & _CT_XDIGIT; }
/* toupper */
int(toupper)(int c) { return _ctype[c + _CT_UPPER_MAP]; }
/* tolower */
int(tolower)(int c) { return _ctype[c + _CT_LOWER_MAP]; }

}  // extern "C"
