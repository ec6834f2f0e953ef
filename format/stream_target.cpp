// Formatted output and input on streams: the stream target of the output
// engine and the stream source of the input engine, with the stream held
// for the whole call.
#include <errno.h>
#include <stdio.h>
#include "format/input.h"
#include "format/output.h"
#include "format/stream_target.h"
#include "io/stream_ops.h"
#include "runtime/crt.h"

namespace {

int stream_drain(OutContext *c, const char *bytes, int length) {
    return _crt_stream_write(bytes, size_t(length), c->stream) == length ? 0 : -1;
}

int stream_get(InSource *s) { return _crt_stream_get(s->stream); }
void stream_unget(InSource *s, int c) { _crt_stream_unget(c, s->stream); }

}  // namespace

int _fmt_to_stream(FILE *stream, const char *format, va_list ap, int ieee) {
    if (!format) return -1;
    if (!stream) {
        _crt_set_errno(EBADFILE);
        return -1;
    }
    if (_crt_stream_begin(stream) < 0) return -1;
    OutContext c;
    int n = -1;
    if (_fmt_open_target(&c, kTargetStream, stream) == 0) {
        c.drain = stream_drain;
        n = _fmt_format(&c, format, ap, ieee);
        if (_fmt_flush(&c) < 0) n = -1;
        _fmt_close_target(&c);
    }
    _crt_stream_end(stream);
    return n;
}

int _scan_stream(FILE *stream, const char *format, va_list ap, int ieee) {
    if (!format) return 0;
    if (!stream) return -1;
    if (_crt_stream_begin(stream) < 0) return -1;
    InSource s = {kSourceStream, nullptr, nullptr, stream, stream_get, stream_unget, 0, false};
    int n = _scan_format(&s, format, ap, ieee);
    _crt_stream_end(stream);
    return n;
}
