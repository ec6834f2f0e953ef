/* stream_ops.h - what the formatting engines need of a stream.
 *
 * The engines of format/ write and read streams through these calls, with
 * the stream held across a whole printf or scanf call.  Internal to the
 * library; implemented by io/. */
#ifndef ZEP_IO_STREAM_OPS_H
#define ZEP_IO_STREAM_OPS_H
#include <stdio.h>

extern "C" {
/* Take the stream's lock and, for a memory stream, its memory file's lock.
 * 0, or -1 with errno 60 and the host code in __doserrno. */
int _crt_stream_begin(FILE *stream);
/* Release what _crt_stream_begin took (a failed release is an internal error). */
void _crt_stream_end(FILE *stream);
/* The stream writer, caller holding the stream: length, or -1 (the stream
 * is then in the error state and errno says why). */
int _crt_stream_write(const char *bytes, size_t length, FILE *stream);
/* The next byte 0-255, or -1 at end of file or on an error. */
int _crt_stream_get(FILE *stream);
/* Give back the last byte read (scanf's look-ahead): byte, or -1. */
int _crt_stream_unget(int byte, FILE *stream);
}
#endif
