// Blocks: fread and fwrite.
#include <string.h>
#include "io/io.h"
#include "runtime/guard.h"

namespace {

// The byte total of count elements of size, capped where it cannot be met.
uint32_t byte_total(size_t size, size_t count) {
    uint64_t total = uint64_t(size) * count;
    return total > 0x7FFFFFFFull ? 0x7FFFFFFFu : uint32_t(total);
}

uint32_t read_block(FCB *f, char *dst, uint32_t total) {
    uint32_t got = 0;
    while (f->ungot_count && got < total) dst[got++] = char(f->ungot[--f->ungot_count]);
    if (f->bufsize == 0) return got + _io_read_direct(f, dst + got, total - got, kConvReadMax);
    while (got < total) {
        if (f->count > 0) {
            uint32_t take = uint32_t(f->count) < total - got ? uint32_t(f->count) : total - got;
            memcpy(dst + got, f->next, take);
            f->next += take;
            f->count -= int32_t(take);
            got += take;
            continue;
        }
        uint32_t left = total - got;
        if (left >= f->bufsize) {
            // Whole buffers' worth comes straight from the host, translated
            // in place (translation never lengthens the data).
            uint32_t k = _io_host_read(f, dst + got, f->text ? left : left - left % f->bufsize);
            if (k > 0 && f->text) k = _io_translate_in(f, dst + got, dst + got, k);
            if (k == 0) break;
            got += k;
            continue;
        }
        if (_io_refill(f) <= 0) break;
    }
    return got;
}

// fread and fwrite: false with nothing held (errno 12 for a null stream;
// nothing to move for a size or count of 0); true with the stream entered.
bool enter_transfer(FCB *f, size_t size, size_t count) {
    if (_io_is_null(f)) {
        _crt_set_errno(12);
        return false;
    }
    if (size == 0 || count == 0) return false;
    return _io_enter(f) == 0;
}

}  // namespace

extern "C" {

/* fread */
size_t fread(void *buffer, size_t size, size_t count, FILE *stream) {
    CrtGuard guard;
    FCB *f = stream;
    if (!enter_transfer(f, size, count)) return 0;
    size_t result = 0;
    if (_io_check_read(f, !(f->ind & IND_ERR)) == 0) {
        uint32_t got = read_block(f, static_cast<char *>(buffer), byte_total(size, count));
        if (got > 0) f->state = ST_READ;
        result = got / size;
    }
    _io_leave(f, "fread");
    return result;
}

/* fwrite */
size_t fwrite(const void *buffer, size_t size, size_t count, FILE *stream) {
    CrtGuard guard;
    FCB *f = stream;
    if (!enter_transfer(f, size, count)) return 0;
    size_t result = 0;
    if (_io_check_write(f, false) == 0)
        result = _io_write_bytes(f, static_cast<const char *>(buffer), byte_total(size, count)) / size;
    _io_leave(f, "fwrite");
    return result;
}

}  // extern "C"
