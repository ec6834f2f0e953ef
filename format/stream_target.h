// stream_target.h - formatted output to and input from a stream, the
// stream held for the whole call.
#pragma once
#include <stdarg.h>
#include <stdio.h>

// __dofmto with kind 1: characters produced, or a negative value.
int _fmt_to_stream(FILE *stream, const char *format, va_list ap, int ieee);
// __goscan with kind 1: assignments made, or -1.
int _scan_stream(FILE *stream, const char *format, va_list ap, int ieee);
