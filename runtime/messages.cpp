// Runtime messages: the message fetch, _PrintErrMsg, _GetErrMsg, strerror,
// _strerror and _set_crt_msg_handle.  Every text comes from the runtime
// message file; only the fallback texts live here: the three of the message
// fetch, and the one returned when a thread's result buffer cannot be had.
#include <stdlib.h>
#include <string.h>
#include "runtime/crt.h"
#include "runtime/guard.h"

uint32_t _crt_msg_handle = 2;

namespace {

constexpr const char kMsgFile[] = "VRTA.MSG";
constexpr uint32_t kMsgTextMax = 140;
constexpr uint32_t kPrefixMax = 94;
constexpr uint32_t kFirstFileMessage = 5000;
// The result buffers hold a 94-character prefix, ": ", a 140-byte text,
// the terminator and the line feed that _strerror appends.
constexpr uint32_t kErrBufSize = kErrTextSize + 2;

const char kNotFound[] = "Message not found in message file.";
const char kNoFile[] = "Message file not found.";
const char kInternal[] = "Internal library error in function: _GetErrMsg";
// The text of every error number while the result buffer cannot be
// allocated: callers are promised a string, never a null pointer.  With
// and without the line end of _strerror; read-only, shared by all threads.
const char kNoBuffer[] = "Error text not available: not enough memory.";
const char kNoBufferLine[] = "Error text not available: not enough memory.\n";

void write_msg_handle(const char *s, uint32_t n) {
    uint32_t written;
    DosWrite(_crt_msg_handle, s, n, &written);
}

uint32_t store(char *dst, const char *text) {
    uint32_t n = uint32_t(strlen(text));
    memcpy(dst, text, n + 1);
    return n;
}

}  // namespace

// Fetch runtime message n into dst after an optional prefix; returns the
// length of the text without the prefix.  The text is cut so that it, its
// terminator and one appended line feed fit in capacity bytes; with the
// buffers used here that never cuts a text the host accepted.
uint32_t _crt_fetch_message(int n, char *dst, uint32_t capacity, const char *prefix,
                            const char *const *inserts, uint32_t count) {
    char *text = dst;
    if (prefix && *prefix) {
        size_t len = strlen(prefix);
        if (len > kPrefixMax) len = kPrefixMax;
        memcpy(dst, prefix, len);
        dst[len] = ':';
        dst[len + 1] = ' ';
        text = dst + len + 2;
    }
    uint32_t room = capacity - uint32_t(text - dst) - 2;
    if (room > kMsgTextMax) room = kMsgTextMax;
    uint32_t length = 0;
    uint32_t rc = DosGetMessage(inserts, count, text, room, kFirstFileMessage + uint32_t(n), kMsgFile, &length);
    switch (rc) {
    case ERROR_FILE_NOT_FOUND: return store(text, kNoFile);
    case ERROR_MR_MID_NOT_FOUND: return store(text, kNotFound);
    case ERROR_MR_MSG_TOO_LONG:
    case ERROR_MR_UN_ACC_MSGF:
    case ERROR_MR_INV_MSGF_FORMAT: {
        const char *which = rc == ERROR_MR_MSG_TOO_LONG ? "(1)" : rc == ERROR_MR_UN_ACC_MSGF ? "(2)" : "(3)";
        write_msg_handle(kInternal, sizeof kInternal - 1);
        write_msg_handle(which, 3);
        write_msg_handle("\r\n", 2);
        break;
    }
    default: break;
    }
    if (length > room) length = room;
    text[length] = 0;
    return length;
}

extern "C" {

/* _PrintErrMsg */
uint32_t _PrintErrMsg(int number, const char *const *inserts, int count) {
    CrtGuard guard;
    char buf[240];
    uint32_t n = _crt_fetch_message(number, buf, sizeof buf, nullptr, inserts, uint32_t(count));
    uint32_t written;
    DosWrite(_crt_msg_handle, buf, n, &written);
    return DosWrite(_crt_msg_handle, "\r\n", 2, &written);
}

/* _GetErrMsg */
char *_GetErrMsg(int *number, const char *prefix) {
    CrtGuard guard;
    CrtLocalData *d = _CrtGetLocalData();
    char **slot = number ? &d->errtext_buf : &d->errmsg_buf;
    if (!*slot) {
        *slot = static_cast<char *>(malloc(kErrBufSize));
        if (!*slot) return const_cast<char *>(kNoBuffer);
    }
    int e = number ? *number : d->err;
    char code[12];
    const char *insert[1] = {code};
    uint32_t count = 0;
    if (e == 60) {
        _ltoa(long(d->host_err), code, 10);  // "%d" of the host code
        count = 1;
    }
    _crt_fetch_message(e, *slot, kErrBufSize, prefix, insert, count);
    return *slot;
}

/* strerror */
char *strerror(int errnum) {
    CrtGuard guard;
    return _GetErrMsg(&errnum, nullptr);
}

/* _strerror */
char *_strerror(const char *prefix) {
    CrtGuard guard;
    char *s = _GetErrMsg(nullptr, prefix);
    if (s == kNoBuffer) return const_cast<char *>(kNoBufferLine);
    size_t n = strlen(s);
    s[n] = '\n';
    s[n + 1] = 0;
    return s;
}

/* _set_crt_msg_handle */
int _set_crt_msg_handle(int handle) {
    CrtGuard guard;
    uint32_t type, attr;
    if (handle > 0 && DosQueryHType(uint32_t(handle), &type, &attr) == 0) _crt_msg_handle = uint32_t(handle);
    return int(_crt_msg_handle);
}

}  // extern "C"
