// How many bytes of the file a reading stream has taken from the host but
// not delivered: its unconsumed buffer bytes and its held byte.
//
// In text mode a delivered LF stood for CR LF or for a LF alone, so the
// count is found by reading the raw bytes before the host position again
// and walking them back against the buffer: the position is then right for
// files with either kind of line end.
#include "io/io.h"

bool _io_unread_raw(FCB *f, uint32_t host_pos, uint32_t *raw) {
    uint32_t held = f->held != -1 ? 1 : 0;
    uint32_t n = f->count > 0 ? uint32_t(f->count) : 0;
    if (!f->text || n == 0) {
        *raw = n + held;
        return true;
    }
    uint32_t end = host_pos - held;            // where the buffered bytes' raw form ends
    uint32_t span = 2 * n < end ? 2 * n : end;
    if (span > kConvBufSize) {                 // a very large buffer: estimate
        *raw = n + _io_count_lf(f->next, n) + held;
        return true;
    }
    char *back = _io_conv_buf();
    uint32_t pos, got = 0;
    uint32_t rc = DosSetFilePtr(f->handle, int32_t(end - span), FILE_BEGIN, &pos);
    if (rc == 0) rc = DosRead(f->handle, back, span, &got);
    uint32_t restore = DosSetFilePtr(f->handle, int32_t(host_pos), FILE_BEGIN, &pos);
    if (rc == 0) rc = restore;
    if (rc != 0 || got != span) {
        if (rc != 0) _crt_set_host_error(rc);
        return rc == 0 ? (*raw = n + _io_count_lf(f->next, n) + held, true) : false;
    }
    uint32_t j = span;
    for (uint32_t i = n; i-- > 0 && j > 0;) {
        if (f->next[i] == '\n' && j >= 2 && back[j - 1] == '\n' && back[j - 2] == '\r') j -= 2;
        else j -= 1;
    }
    *raw = (span - j) + held;
    return true;
}
