// Decoding of terminal input into the host's keys (console_keys.cpp).
#pragma once
#include "host_internal.h"

namespace zh {

// Reads the next input byte: the byte 0-255, -1 at end of input, -2 when
// none arrived within timeout_ms (-1: wait for ever), -3 interrupted (the
// caller asks interrupted_since), or -4 on another failure (errno set).
using ByteReader = int (*)(int timeout_ms);

// Decodes one key from the input: arrows, Home/End, Insert/Delete, Page
// Up/Down and F1-F12 with Shift, Ctrl and Alt, as xterm and the Linux
// console send them, become extended keys (character 0 or 0xE0, the scan
// code); Alt with a letter or digit (Esc first) likewise.  Sequences it
// does not know are dropped whole.  Returns 1 with the key, or the reader's
// negative result when no key could be completed.
int decode_key(ByteReader read_byte, HostKeyInfo *key);

}  // namespace zh
