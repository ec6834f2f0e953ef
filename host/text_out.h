// Short texts built into a fixed buffer: cut off and always terminated the
// way snprintf does it, without the C library's formatting engine (which
// start-up would otherwise make resident in every program for a few
// strings).
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace zh {

class TextOut {
public:
    TextOut(char *buf, size_t cb) : p_(buf), room_(cb) { terminate(); }

    // At most max bytes of s.
    TextOut &put(const char *s, size_t max = SIZE_MAX) {
        for (; max && *s; --max) put_char(*s++);
        return *this;
    }
    TextOut &put_uint(uint32_t v) {
        char digits[10];
        int n = 0;
        do digits[n++] = char('0' + v % 10); while (v /= 10);
        while (n) put_char(digits[--n]);
        return *this;
    }
    TextOut &put_int(int32_t v) {
        if (v < 0) put_char('-');
        return put_uint(v < 0 ? 0u - uint32_t(v) : uint32_t(v));
    }
    // What snprintf returns: the length of the whole text, cut off or not.
    size_t length() const { return length_; }

private:
    void put_char(char c) {
        if (room_ > 1) {
            *p_++ = c;
            --room_;
            terminate();
        }
        ++length_;
    }
    void terminate() {
        if (room_) *p_ = 0;
    }
    char *p_;
    size_t room_;
    size_t length_ = 0;
};

}  // namespace zh
