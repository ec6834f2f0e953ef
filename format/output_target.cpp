// The output operation of the formatting engine, per target kind: straight
// into an array, or through the staging buffer to a stream or the console.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include "format/output.h"
#include "runtime/crt.h"

// The console writer (console services); absent until they are linked in.
extern "C" int __cputs(const char *text, int length) __attribute__((weak));

namespace {

constexpr int64_t kMostCharacters = 0x7FFFFFFF;

// Bytes beyond room are dropped without an error; _fmt_put_any still counts them. With room 3,
// "hello" stores "hel" and the put returns 5.
void array_bytes(OutContext *c, const char *bytes, size_t n) {
    size_t take = n < c->room ? n : c->room;
    memcpy(c->array, bytes, take);
    c->array += take;
    c->room -= take;
}

void array_fill(OutContext *c, char fill, size_t n) {
    size_t take = n < c->room ? n : c->room;
    memset(c->array, fill, take);
    c->array += take;
    c->room -= take;
}

// How many of n (> 0) bytes go into the stage next, after writing out a
// full stage; 0 when that fails.
size_t stage_take(OutContext *c, size_t n) {
    // A full stage is written out only when another byte needs space, so the last bytes stay
    // staged until _fmt_flush is called. With fill 490 and 10 bytes to add, 6 go in, the stage
    // drains, and 4 follow.
    if (c->fill == kStageSize && _fmt_flush(c) < 0) return 0;
    size_t take = size_t(kStageSize - c->fill);
    return take > n ? n : take;
}

int stage_bytes(OutContext *c, const char *bytes, size_t n) {
    while (n) {
        size_t take = stage_take(c, n);
        if (take == 0) return -1;
        memcpy(c->stage + c->fill, bytes, take);
        c->fill += int(take);
        bytes += take;
        n -= take;
    }
    return 0;
}

int stage_fill(OutContext *c, char fill, size_t n) {
    while (n) {
        size_t take = stage_take(c, n);
        if (take == 0) return -1;
        memset(c->stage + c->fill, fill, take);
        c->fill += int(take);
        n -= take;
    }
    return 0;
}

int console_drain(OutContext *, const char *bytes, int length) {
    return __cputs && __cputs(bytes, length) >= 0 ? 0 : -1;
}

}  // namespace

bool _fmt_fits(OutContext *c, int64_t n) {
    // The sum is taken in 64 bits and must stay below the limit: with 2147483640 produced, 6 more
    // fit and 7 fail.
    if (c->produced + n < kMostCharacters) return true;
    _crt_set_errno(ERANGE);
    return false;
}

int _fmt_put_any(OutContext *c, const char *text, int length, int count, char fill) {
    int pad = count < 0 ? -count : count;
    int64_t total = int64_t(length) + pad;
    if (!_fmt_fits(c, total)) return -1;
    // Counted before anything is stored, so produced includes text cut off by room and also a put
    // that then fails.
    c->produced += total;
    if (c->kind == kTargetArray || c->kind == kTargetWideArray) {
        // With a text of 3, count 5 puts five fills first and count -5 puts them last; both return
        // 8.
        if (count > 0) array_fill(c, fill, size_t(pad));
        array_bytes(c, text, size_t(length));
        if (count < 0) array_fill(c, fill, size_t(pad));
        return int(total);
    }
    if (count > 0 && stage_fill(c, fill, size_t(pad)) < 0) return -1;
    if (stage_bytes(c, text, size_t(length)) < 0) return -1;
    if (count < 0 && stage_fill(c, fill, size_t(pad)) < 0) return -1;
    return int(total);
}

int _fmt_flush(OutContext *c) {
    if (!c->stage || c->fill == 0) return 0;
    int n = c->fill;
    // Emptied before the drain runs, so bytes of a failed drain are discarded, not sent again by
    // the next flush.
    c->fill = 0;
    return c->drain(c, c->stage, n);
}

int _fmt_open_target(OutContext *c, int kind, void *target) {
    c->kind = kind;
    c->array = c->array_start = nullptr;
    // No limit by default; a caller with a bounded array has to lower room after this call.
    c->room = SIZE_MAX;
    c->stream = nullptr;
    // _fmt_put tells the targets apart by this pointer: null means an array.
    c->stage = nullptr;
    c->fill = 0;
    c->produced = 0;
    c->counted = 0;
    c->drain = nullptr;
    if (kind == kTargetArray || kind == kTargetWideArray) {
        c->array = c->array_start = static_cast<char *>(target);
        return 0;
    }
    if (kind == kTargetStream) c->stream = static_cast<FILE *>(target);  // the stream code sets drain
    else c->drain = console_drain;
    c->stage = static_cast<char *>(malloc(kStageSize));
    if (!c->stage) {
        // After this failure nothing may be put, since the null stage would make _fmt_put write
        // through the null array.
        _crt_set_errno(ENOMEM);
        return -1;
    }
    return 0;
}

void _fmt_close_target(OutContext *c) {
    // Does not flush, so _fmt_flush must come first or staged text is lost. Array targets have a
    // null stage, which free ignores.
    free(c->stage);
    c->stage = nullptr;
}
