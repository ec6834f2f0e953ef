// x87.h - the x87 settings the decimal parser computes under.
#pragma once
#include <stdint.h>

// Rounding to nearest with a 64-bit significand and the precision exception
// masked, for the duration of one conversion.  The parser's operations never
// overflow, underflow or divide by zero (it checks ranges itself), so only
// the precision flag can be raised; when the caller's word would trap on it,
// the flags are cleared before that word returns.
class X87Extended {
  public:
    X87Extended() {
        __asm__ volatile("fnstcw %0" : "=m"(saved_));
        changed_ = (saved_ & kNeeded) != kWanted;
        if (changed_) {
            uint16_t cw = uint16_t((saved_ & ~kNeeded) | kWanted);
            __asm__ volatile("fldcw %0" : : "m"(cw) : "memory");
        }
    }
    ~X87Extended() {
        if (!changed_) return;
        if (!(saved_ & kPrecisionMask)) __asm__ volatile("fnclex" : : : "memory");
        __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory");
    }
    X87Extended(const X87Extended &) = delete;
    X87Extended &operator=(const X87Extended &) = delete;

  private:
    static constexpr uint16_t kPrecisionMask = 0x0020;
    static constexpr uint16_t kNeeded = 0x0F20;  // rounding, precision control, PE mask
    static constexpr uint16_t kWanted = 0x0320;  // nearest, 64 bits, PE masked
    uint16_t saved_;
    bool changed_;
};

// The x87 environment saved and every exception masked, flags clear; the
// caller's control word and flags are back when the object goes.  status()
// reads the flags raised meanwhile.
class X87Quiet {
  public:
    X87Quiet() {
        __asm__ volatile("fnstenv %0\n\tfnclex" : "=m"(env_) : : "memory");
        uint16_t cw = 0x037F;
        __asm__ volatile("fldcw %0" : : "m"(cw) : "memory");
    }
    ~X87Quiet() { __asm__ volatile("fldenv %0" : : "m"(env_) : "memory"); }
    X87Quiet(const X87Quiet &) = delete;
    X87Quiet &operator=(const X87Quiet &) = delete;
    uint16_t status() const {
        uint16_t sw;
        __asm__ volatile("fnstsw %0" : "=m"(sw) : : "memory");
        return sw;
    }

  private:
    uint8_t env_[28];
};
