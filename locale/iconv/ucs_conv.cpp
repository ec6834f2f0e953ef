// Universal_UCS_Conv: the built-in two-step converter that chains a
// conversion into "UCS-2" with a conversion out of it.
//
// The input is converted a buffer-full at a time.  When the second step
// stops (output full, or a character the target cannot hold), the caller's
// input is set back and converted again into exactly the intermediate text
// that reached the output, so the input position stops at the first
// character not written; nothing is kept over for the next call, so a retry
// writes every character once, and a caller that skips the bad character
// goes on converting.  The error reported is the one that stopped the
// conversion, not the shortage of room the re-conversion runs into.
#include "locale/iconv/converter.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

constexpr size_t kIntermediate = 8192;

UcsDescriptor *ucs_of(ConverterCore *cd) { return reinterpret_cast<UcsDescriptor *>(cd); }

int thread_errno() { return _crt_local_data()->err; }

ConverterCore *ucs_open(ConverterCore *core, const char *to, const char *from) {
    UcsDescriptor *d = static_cast<UcsDescriptor *>(calloc(1, sizeof(UcsDescriptor)));
    if (!d) {
        core->error = ENOMEM;
        _crt_set_errno(ENOMEM);
        return kBadDescriptor;
    }
    d->from_source = _crt_iconv_open("UCS-2", from);
    if (d->from_source != kBadDescriptor) d->to_target = _crt_iconv_open(to, "UCS-2");
    if (d->from_source != kBadDescriptor && d->to_target != kBadDescriptor) {
        d->buffer = static_cast<char *>(malloc(kIntermediate));
        if (!d->buffer) _crt_set_errno(ENOMEM);
    }
    if (!d->buffer) {
        int err = thread_errno();
        if (d->from_source && d->from_source != kBadDescriptor) _crt_iconv_close(d->from_source);
        if (d->to_target && d->to_target != kBadDescriptor) _crt_iconv_close(d->to_target);
        free(d);
        core->error = err;
        _crt_set_errno(err);
        return kBadDescriptor;
    }
    d->capacity = kIntermediate;
    memcpy(&d->core, core, sizeof d->core);
    d->core.error = 0;
    return &d->core;
}

size_t step(ConverterCore *cd, char **in, size_t *inleft, char **out, size_t *outleft, int *err) {
    size_t r = cd->convert(cd, in, inleft, out, outleft);
    *err = r == size_t(-1) ? cd->error : 0;
    return r;
}

size_t ucs_convert(ConverterCore *cd, char **in, size_t *inleft, char **out, size_t *outleft) {
    if (!cd || cd == kBadDescriptor) {
        _crt_set_errno(EBADF);
        return size_t(-1);
    }
    if (!in || !*in) return 0;
    UcsDescriptor *d = ucs_of(cd);
    size_t total = 0;
    int err = 0;
    while (*inleft > 0 && !err) {
        char *start = *in;
        size_t start_left = *inleft;
        char *mid = d->buffer;
        size_t room = d->capacity;
        int err1;
        size_t r1 = step(d->from_source, in, inleft, &mid, &room, &err1);
        if (err1 == E2BIG) err1 = 0;  // the buffer is full: the next round goes on
        size_t made = size_t(mid - d->buffer);
        if (made == 0 && !err1) break;  // nothing converts (a source that stalls)
        char *from = d->buffer;
        size_t left = made;
        int err2;
        size_t r2 = step(d->to_target, &from, &left, out, outleft, &err2);
        if (err2) {
            // Set the input back to what reached the output.
            size_t used = made - left;
            *in = start;
            *inleft = start_left;
            char *again = d->buffer;
            size_t again_room = used;
            int ignored;
            step(d->from_source, in, inleft, &again, &again_room, &ignored);
            err = err2;
            break;
        }
        total += r1 == size_t(-1) ? 0 : r1;
        total += r2;
        err = err1;
    }
    d->pending = nullptr;
    d->pending_bytes = 0;
    cd->error = err;
    if (err) {
        _crt_set_errno(err);
        return size_t(-1);
    }
    return total;
}

int ucs_close(ConverterCore *cd) {
    if (!cd || cd == kBadDescriptor) {
        _crt_set_errno(EBADF);
        return -1;
    }
    UcsDescriptor *d = ucs_of(cd);
    int a = _crt_iconv_close(d->to_target);
    int b = _crt_iconv_close(d->from_source);
    free(d->buffer);
    free(d);
    return a != 0 || b != 0 ? -1 : 0;
}

}  // namespace

ConverterCore Universal_UCS_Conv = {
    {kConverterType, kLocaleMagic, kConverterVersion, sizeof(ConverterCore)},
    ucs_open,
    ucs_convert,
    ucs_close,
    0,
};
