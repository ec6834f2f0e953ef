// The C locale's character classes: the static class bits, the _ctype table
// built from them at start-up, and the class entries of the built-in
// CtypeCategory (names, masks and member lists).
#include "locale/objects.h"

#include <ctype.h>
#include <stdlib.h>

namespace {

// Class bits of the characters 0-127; 128-255 have none.
constexpr uint16_t c_class_bits(int c) {
    if (c == '\t') return 0x1028;
    if (c >= '\n' && c <= '\r') return 0x0028;
    if (c < ' ' || c == 127) return 0x0020;
    if (c == ' ') return 0x140C;
    if (c >= '0' && c <= '9') return 0x0E03;
    if (c >= 'A' && c <= 'F') return 0x0F81;
    if (c >= 'G' && c <= 'Z') return 0x0F80;
    if (c >= 'a' && c <= 'f') return 0x0F41;
    if (c >= 'g' && c <= 'z') return 0x0F40;
    return 0x0610;  // the other printing characters are punctuation
}

// EOF (0) and the characters 0-127.
struct StaticBits {
    uint16_t bits[129];
};

constexpr StaticBits make_static_bits() {
    StaticBits t{};
    for (int c = 0; c < 128; ++c) t.bits[c + 1] = c_class_bits(c);
    return t;
}

constexpr StaticBits kStaticBits = make_static_bits();

constexpr int kEntries = 257;                // EOF and 0-255
constexpr size_t kTableBytes = 3 * kEntries * sizeof(short);
static_assert(kTableBytes == 1542);

short *g_c_table;                            // the block from malloc

// Members of a class, in code order, zero-terminated.
struct Members {
    wchar_t chars[128];
    int count;
};

constexpr Members members_of(uint16_t mask) {
    Members m{};
    for (int c = 0; c < 128; ++c)
        if (c_class_bits(c) & mask) m.chars[m.count++] = wchar_t(c);
    return m;
}

constexpr Members kAlnum = members_of(_CT_ALNUM);
constexpr Members kAlpha = members_of(_CT_ALPHA);
constexpr Members kBlank = members_of(_CT_BLANK);
constexpr Members kCntrl = members_of(_CT_CNTRL);
constexpr Members kDigit = members_of(_CT_DIGIT);
constexpr Members kGraph = members_of(_CT_GRAPH);
constexpr Members kLower = members_of(_CT_LOWER);
constexpr Members kPrint = members_of(_CT_PRINT);
constexpr Members kPunct = members_of(_CT_PUNCT);
constexpr Members kSpace = members_of(_CT_SPACE);
constexpr Members kUpper = members_of(_CT_UPPER);
constexpr Members kXdigit = members_of(_CT_XDIGIT);
static_assert(kAlnum.count == 62 && kAlpha.count == 52 && kBlank.count == 2 && kCntrl.count == 33);
static_assert(kDigit.count == 10 && kGraph.count == 94 && kLower.count == 26 && kPrint.count == 95);
static_assert(kPunct.count == 32 && kSpace.count == 6 && kUpper.count == 26 && kXdigit.count == 22);

}  // namespace

const short *_crt_c_class_table;

extern const CtypeClass _c_ctype_classes[12] = {
    {"alnum", _CT_ALNUM, kAlnum.chars, kAlnum.count},
    {"alpha", _CT_ALPHA, kAlpha.chars, kAlpha.count},
    {"blank", _CT_BLANK, kBlank.chars, kBlank.count},
    {"cntrl", _CT_CNTRL, kCntrl.chars, kCntrl.count},
    {"digit", _CT_DIGIT, kDigit.chars, kDigit.count},
    {"graph", _CT_GRAPH, kGraph.chars, kGraph.count},
    {"lower", _CT_LOWER, kLower.chars, kLower.count},
    {"print", _CT_PRINT, kPrint.chars, kPrint.count},
    {"punct", _CT_PUNCT, kPunct.chars, kPunct.count},
    {"space", _CT_SPACE, kSpace.chars, kSpace.count},
    {"upper", _CT_UPPER, kUpper.chars, kUpper.count},
    {"xdigit", _CT_XDIGIT, kXdigit.chars, kXdigit.count},
};

// Three arrays of 257 entries, each starting with EOF: class bits (0 for
// EOF), upper-case map and lower-case map (-1 for EOF).
extern "C" int _ctype_startup(void) {
    short *t = static_cast<short *>(malloc(kTableBytes));
    if (!t) return -1;
    short *bits = t, *upper = t + kEntries, *lower = t + 2 * kEntries;
    for (int i = 0; i < kEntries; ++i) {
        int c = i - 1;
        bits[i] = short(i < 129 ? kStaticBits.bits[i] : 0);
        upper[i] = short(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        lower[i] = short(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    g_c_table = t;
    _crt_c_class_table = t + 1;
    return 0;
}

extern "C" void _ctype_shutdown(void) {
    if (!g_c_table) return;
    // Nothing may read the table once it is gone.
    if (_ctype == _crt_c_class_table) _ctype = nullptr;
    if (_crt_c_ctype.ctype_table == _crt_c_class_table) _crt_c_ctype.ctype_table = nullptr;
    _crt_c_class_table = nullptr;
    free(g_c_table);
    g_c_table = nullptr;
}
