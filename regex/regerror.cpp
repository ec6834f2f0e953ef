// The built-in engine's regerror and regfree methods.
#include <stdlib.h>
#include <string.h>
#include "regex/program.h"

namespace {

constexpr const char kMsgFile[] = "ZEPCRERR.MSG";
constexpr uint32_t kFirstMessage = 5300;
constexpr uint32_t kTextMax = 140;
// The last valid error code, which is also the last index of kBuiltinText, so the limit and the
// table must grow together.
constexpr int kLastError = 16;

// Used when the message file or the message is missing.
const char *const kBuiltinText[kLastError + 1] = {
    nullptr,
    "pattern not found",
    "invalid pattern",
    "invalid collating element",
    "invalid character class",
    "last character is \\",
    "invalid backreference number",
    "[] imbalance",
    "\\( \\) or ( ) imbalance",
    "\\{ \\} imbalence",
    "invalid \\{ \\} repetition",
    "invalid range expression",
    "out of memory",
    "*?+ not preceded by valid expression",
    "invalid multibyte character",
    "^ anchor not at beginning of pattern",
    "$ anchor not at end of pattern",
};

// Store as much of text as fits, terminated; the size the whole text needs.
size_t store(const char *text, size_t length, char *buf, size_t size) {
    if (buf && size > 0) {
        // One byte is kept for the terminator: "out of memory" (13 characters) with size 8 gives n
        // = 7, stores "out of " and still returns 14.
        size_t n = length < size - 1 ? length : size - 1;
        memcpy(buf, text, n);
        buf[n] = 0;
    }
    return length + 1;
}

}  // namespace

/* _builtin_regerror */
size_t _builtin_regerror(CollateCategory *, int errcode, const void *, char *buf, size_t size) {
    // Code 0 has a null table entry, so it is refused like codes above 16, leaving buf untouched.
    if (errcode < 1 || errcode > kLastError) return 0;
    char text[kTextMax + 1];
    uint32_t length = 0;
    APIRET rc = DosGetMessage(nullptr, 0, text, kTextMax, kFirstMessage + uint32_t(errcode), kMsgFile, &length);
    // The copy goes by the reported length, not by a terminator; an error or a length above
    // kTextMax falls through to the built-in text.
    if (rc == 0 && length <= kTextMax) return store(text, length, buf, size);
    const char *builtin = kBuiltinText[errcode];
    return store(builtin, strlen(builtin), buf, size);
}

/* _builtin_regfree */
int _builtin_regfree(CollateCategory *, void *preg) {
    regex_t *re = static_cast<regex_t *>(preg);
    if (re && re->code) {
        free(re->code);
        // Clearing the pointer makes a second call harmless and lets _rx_execute answer REG_BADPAT
        // for a freed pattern.
        re->code = nullptr;
    }
    return 0;
}
