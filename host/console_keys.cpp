// Terminal byte sequences into the host's key records.
#include "console_keys.h"

namespace zh {
namespace {

// Scan codes of the keys that type the printable characters (US layout);
// 0 where no key types the character alone.
uint8_t scan_of(uint8_t c) {
    static const char rows[][14] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2B};
    static const char shifted[][14] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (uint8_t(rows[r][i]) == c || uint8_t(shifted[r][i]) == c) return uint8_t(first[r] + i);
    switch (c) {
    case ' ': return 0x39;
    case 13: return 0x1C;
    case 27: return 0x01;
    case 8: return 0x0E;
    case 9: return 0x0F;
    }
    if (c >= 1 && c <= 26) return scan_of(uint8_t('a' + c - 1));  // Ctrl with a letter
    return 0;
}

enum Modifier { kPlain, kShift, kCtrl, kAlt };

// The scan code a navigation key gives with each modifier (Shift gives the plain code).
struct NavKey { char id; uint8_t plain, ctrl, alt; };
const NavKey kNavKeys[] = {
    {'A', 0x48, 0x8D, 0x98}, {'B', 0x50, 0x91, 0xA0}, {'C', 0x4D, 0x74, 0x9D}, {'D', 0x4B, 0x73, 0x9B},
    {'H', 0x47, 0x77, 0x97}, {'F', 0x4F, 0x75, 0x9F}, {'I', 0x52, 0x92, 0xA2}, {'X', 0x53, 0x93, 0xA3},
    {'U', 0x49, 0x84, 0x99}, {'N', 0x51, 0x76, 0xA1},
};

void extended(HostKeyInfo *key, uint8_t character, uint8_t scan, uint16_t shift) {
    key->character = character;
    key->scan = scan;
    key->status = KEY_STATUS_EXTENDED | KEY_STATUS_COMPLETE;
    key->shift = shift;
}

uint16_t shift_bits(Modifier m) { return m == kShift ? 2 : m == kCtrl ? 4 : m == kAlt ? 8 : 0; }

bool nav_key(HostKeyInfo *key, char id, Modifier m) {
    for (const NavKey &k : kNavKeys) {
        if (k.id != id) continue;
        uint8_t scan = m == kCtrl ? k.ctrl : m == kAlt ? k.alt : k.plain;
        extended(key, m == kAlt ? 0 : 0xE0, scan, shift_bits(m));
        return true;
    }
    return false;
}

// Function key n (1-12) with a modifier.
void function_key(HostKeyInfo *key, int n, Modifier m) {
    uint8_t scan;
    if (n <= 10) {
        static const uint8_t base[] = {0x3B, 0x54, 0x5E, 0x68};
        scan = uint8_t(base[m] + n - 1);
    } else {
        static const uint8_t base[] = {0x85, 0x87, 0x89, 0x8B};
        scan = uint8_t(base[m] + n - 11);
    }
    extended(key, 0, scan, shift_bits(m));
}

// xterm's modifier parameter: 2 Shift, 3 Alt, 5 Ctrl (combinations count as the strongest).
Modifier modifier_of(int p) {
    if (p <= 1) return kPlain;
    int bits = p - 1;
    if (bits & 4) return kCtrl;
    if (bits & 2) return kAlt;
    return kShift;
}

// "ESC [ params final": the key of a control sequence, false when unknown.
bool csi_key(HostKeyInfo *key, const int *params, int count, int final) {
    Modifier m = count >= 2 ? modifier_of(params[1]) : kPlain;
    switch (final) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'F':
        return nav_key(key, char(final), m);
    case 'P': case 'Q': case 'R': case 'S':  // F1-F4 with a modifier
        function_key(key, final - 'P' + 1, m);
        return true;
    case '~':
        break;
    default:
        return false;
    }
    static const struct { int code; char nav; int fn; } tilde[] = {
        {1, 'H', 0}, {2, 'I', 0}, {3, 'X', 0}, {4, 'F', 0}, {5, 'U', 0}, {6, 'N', 0}, {7, 'H', 0}, {8, 'F', 0},
        {11, 0, 1}, {12, 0, 2}, {13, 0, 3}, {14, 0, 4}, {15, 0, 5}, {17, 0, 6}, {18, 0, 7}, {19, 0, 8},
        {20, 0, 9}, {21, 0, 10}, {23, 0, 11}, {24, 0, 12},
    };
    if (count < 1) return false;
    for (const auto &t : tilde) {
        if (t.code != params[0]) continue;
        if (t.nav) return nav_key(key, t.nav, m);
        function_key(key, t.fn, m);
        return true;
    }
    return false;
}

// Bytes of a sequence follow at once; a lone Esc waits this long for them.
constexpr int kSequenceWaitMs = 40;

}  // namespace

int decode_key(ByteReader read_byte, HostKeyInfo *key) {
    for (;;) {
        *key = HostKeyInfo{};
        int c = read_byte(-1);
        if (c < 0) return c;
        if (c != 27) {
            if (c == 0x7F) c = 8;    // the terminal's Backspace
            if (c == 10) c = 13;     // Enter, whether the terminal or a pipe sends it
            key->character = uint8_t(c);
            key->scan = scan_of(uint8_t(c));
            key->status = KEY_STATUS_COMPLETE;
            return 1;
        }
        int c2 = read_byte(kSequenceWaitMs);
        if (c2 == -2 || c2 == -1) {  // Esc alone, or cut off by the end of input
            key->character = 27;
            key->scan = 0x01;
            key->status = KEY_STATUS_COMPLETE;
            return 1;
        }
        if (c2 < 0) return c2;
        if (c2 == 'O') {  // SS3: F1-F4, and the cursor keys in application mode
            int c3 = read_byte(kSequenceWaitMs);
            if (c3 < -2) return c3;
            if (c3 >= 'P' && c3 <= 'S') { function_key(key, c3 - 'P' + 1, kPlain); return 1; }
            if (c3 >= 0 && nav_key(key, char(c3), kPlain)) return 1;
            continue;  // unknown: dropped
        }
        if (c2 == '[') {
            int params[4] = {0, 0, 0, 0}, count = 0, c3;
            bool digits = false;
            int first = read_byte(kSequenceWaitMs);
            if (first == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
                int c4 = read_byte(kSequenceWaitMs);
                if (c4 < -2) return c4;
                if (c4 >= 'A' && c4 <= 'E') { function_key(key, c4 - 'A' + 1, kPlain); return 1; }
                continue;
            }
            for (c3 = first;; c3 = read_byte(kSequenceWaitMs)) {
                if (c3 < -2) return c3;
                if (c3 < 0) break;  // cut off: dropped
                if (c3 >= '0' && c3 <= '9') {
                    if (count < 4 && params[count] < 10000) params[count] = params[count] * 10 + (c3 - '0');
                    digits = true;
                } else if (c3 == ';') {
                    if (count < 4) ++count;
                    digits = false;
                } else if (c3 >= 0x40 && c3 <= 0x7E) {
                    if (digits || count > 0) ++count;
                    if (csi_key(key, params, count, c3)) return 1;
                    break;  // unknown final byte: the sequence is dropped
                } else if (c3 < 0x20 || c3 > 0x7E) {
                    break;  // not a sequence byte: dropped with the rest
                }
            }
            continue;
        }
        // Esc and a character: Alt with that key.
        uint8_t scan = scan_of(uint8_t(c2));
        if (c2 >= '1' && c2 <= '9') scan = uint8_t(0x78 + c2 - '1');  // Alt with a digit
        if (c2 == '0') scan = 0x81;
        if (scan && c2 > ' ' && c2 < 0x7F) {
            extended(key, 0, scan, 8);
            return 1;
        }
        key->character = uint8_t(c2);  // Esc before anything else: the character itself
        key->scan = scan_of(uint8_t(c2));
        key->status = KEY_STATUS_COMPLETE;
        return 1;
    }
}

}  // namespace zh
