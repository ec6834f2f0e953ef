// iconv_open, iconv, iconv_close: the public entries, which dispatch to the
// descriptor's methods and leave errno as it was on success.
#include "locale/iconv/converter.h"

#include <errno.h>
#include <iconv.h>
#include "runtime/guard.h"

extern "C" {

/* iconv_open */
iconv_t iconv_open(const char *tocode, const char *fromcode) {
    CrtGuard guard;
    return _crt_iconv_open(tocode, fromcode);
}

/* iconv */
size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft) {
    CrtGuard guard;
    ConverterCore *c = static_cast<ConverterCore *>(cd);
    if (!c || c == kBadDescriptor) {
        _crt_set_errno(EBADF);
        return size_t(-1);
    }
    CrtLocalData *ld = _crt_local_data();
    int saved = ld->err;
    size_t r = c->convert(c, inbuf, inbytesleft, outbuf, outbytesleft);
    ld->err = r == size_t(-1) ? c->error : saved;
    return r;
}

/* iconv_close */
int iconv_close(iconv_t cd) {
    CrtGuard guard;
    ConverterCore *c = static_cast<ConverterCore *>(cd);
    if (!c || c == kBadDescriptor) {
        _crt_set_errno(EBADF);
        return -1;
    }
    CrtLocalData *ld = _crt_local_data();
    int saved = ld->err;
    int r = c->close(c);
    if (r == 0) ld->err = saved;
    return r;
}

}  // extern "C"
