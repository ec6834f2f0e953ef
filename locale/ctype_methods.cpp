// The character-class methods of the built-in CtypeCategory: case mapping
// of wide characters, class lookup by name and class tests by mask.  They
// read the exported mirrors of the current character-class object.
#include "locale/objects.h"

#include <ctype.h>
#include <string.h>

namespace {

// Page entry of a two-level table for a wide character of 256 and above;
// null when the table has no page for it.
template <typename T>
const T *page_entry(const uint8_t *index, const T *pages, wint_t wc) {
    if (!index || !pages || wc < 256 || wc > 0xFFFF) return nullptr;
    unsigned page = index[unsigned(wc) >> 8];
    if (page == 0) return nullptr;
    return &pages[page * 256 + (unsigned(wc) & 0xFF)];
}

// WEOF and values beyond 16 bits have no page and stay as they are.
wint_t map_case(wint_t wc, int array, const uint8_t *index, const uint16_t *pages) {
    if (wc < 256) return _ctype[wc + array];
    const uint16_t *e = page_entry(index, pages, wc);
    return e ? wint_t(*e) : wc;
}

}  // namespace

wint_t _c_towupper(CtypeCategory *, wint_t wc) {
    return map_case(wc, _CT_UPPER_MAP, _ctype_upperidx, _ctype_upper);
}

wint_t _c_towlower(CtypeCategory *, wint_t wc) {
    return map_case(wc, _CT_LOWER_MAP, _ctype_loweridx, _ctype_lower);
}

wctype_t _c_wctype(CtypeCategory *ct, const char *name) {
    if (!name || !ct->classes) return 0;
    for (unsigned i = 0; i < ct->class_count; ++i)
        if (strcmp(name, ct->classes[i].name) == 0) return ct->classes[i].mask;
    return 0;
}

// Masks above 0x8000 carry extension bits in their high half, tested
// against _ctype_cmask for the characters 0-255.  Characters compare as
// signed values, so that WEOF reads the EOF entry of _ctype.
int _c_iswctype(CtypeCategory *, wint_t wc, wctype_t mask) {
    int c = int(wc);
    if (c >= 256) {
        const uint32_t *e = page_entry(_ctype_ctypeidx, _ctype_mask, wc);
        return e ? int(uint32_t(mask) & *e) : 0;
    }
    if (c < -1) return 0;
    if (mask <= 0x8000) return _ctype[c] & mask;
    if (!_ctype_cmask || c < 0) return 0;
    return _ctype_cmask[c] & (mask >> 16);
}
