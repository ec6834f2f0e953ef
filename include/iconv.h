/* iconv.h - code-set conversion. */
#ifndef _ICONV_H
#define _ICONV_H
#include <_zepdefs.h>

typedef void *iconv_t;

_ZEP_BEGIN
iconv_t iconv_open(const char *tocode, const char *fromcode);
/* Pointers and counts go by address, so a caller can continue from where a conversion stopped. */
size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft);
int iconv_close(iconv_t cd);
_ZEP_END
#endif
