// fpcontrol.h - the x87 unit as the library drives it: the default control
// word, access to the control and status words, and the bit patterns of
// the constants the math routines use.
#pragma once
#include <stdint.h>

// Invalid, zero-divide, overflow and underflow trap; denormal and precision
// are masked; 64-bit significand; round to nearest.
constexpr uint16_t kFpDefaultControl = 0x0322;
// Every exception masked, used where the library computes without traps.
constexpr uint16_t kFpQuietControl = 0x037F;
// The bits the unit keeps.  Bit 6 is reserved: the unit ignores it when
// loading and always stores it as 1.  The library remembers, per thread,
// the word it last loaded and reports bit 6 from it while the unit still
// holds that word; a word loaded behind the library's back (a non-local
// jump reloads its saved word directly) reports bit 6 clear.
constexpr uint16_t kFpControlBits = 0x1F3F;
constexpr uint16_t kFpReservedBit = 0x0040;
constexpr uint16_t kFpExceptionMasks = 0x003F;

extern __thread uint16_t _fp_last_loaded __attribute__((tls_model("initial-exec")));

// The unit's control word as it stands (bit 6 as the unit stores it).
inline uint16_t _fp_raw_control() {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

// The control word as the library reports it.
inline uint16_t _fp_control_word() {
    uint16_t cw = uint16_t(_fp_raw_control() & kFpControlBits);
    uint16_t last = _fp_last_loaded;
    return ((cw ^ last) & kFpControlBits) == 0 ? uint16_t(cw | (last & kFpReservedBit)) : cw;
}

inline void _fp_load_control(uint16_t cw) {
    _fp_last_loaded = cw;
    __asm__ volatile("fldcw %0" : : "m"(cw) : "memory");
}

inline uint16_t _fp_status_word() {
    uint16_t sw;
    __asm__ volatile("fnstsw %0" : "=m"(sw));
    return sw;
}

// Reinitialise the unit: empty register stack, flags clear, control word
// as the unit itself starts (all exceptions masked).
inline void _fp_init() {
    __asm__ volatile("fninit" : : : "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

// Bit patterns of the constants area (the exported special values live in
// math/special_values.cpp).
constexpr uint64_t kDblMinBits = 0x0010000000000000ull;
constexpr uint64_t kDblMaxBits = 0x7FEFFFFFFFFFFFFFull;
constexpr uint64_t kDblNegQNaNBits = 0xFFF8000000000000ull;  // the unit's indefinite value
constexpr uint64_t kDblNegInfBits = 0xFFF0000000000000ull;
constexpr uint64_t kDblPosQNaNBits = 0x7FF8000000000000ull;
constexpr uint64_t kDblPosInfBits = 0x7FF0000000000000ull;

constexpr double kDblMin = __builtin_bit_cast(double, kDblMinBits);
constexpr double kDblMax = __builtin_bit_cast(double, kDblMaxBits);
constexpr double kDblNegQNaN = __builtin_bit_cast(double, kDblNegQNaNBits);
constexpr double kDblNegInf = __builtin_bit_cast(double, kDblNegInfBits);
