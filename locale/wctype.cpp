// The wide-character class functions, wide case mapping, wctype, iswctype
// cclass, and the C99 mappings wctrans and towctrans.  Classes of characters below 256 come from _ctype; larger
// ones from the page tables of the current character-class object.
#include "locale/objects.h"
#include "runtime/guard.h"

#include <ctype.h>
#include <string.h>

namespace {

// Characters compare as signed values, so that WEOF reads the EOF entry.
int wide_class(wint_t wc, unsigned bit) {
    int c = int(wc);
    if (c < 256) return c < -1 ? 0 : _ctype[c] & int(bit);
    if (wc > 0xFFFF || !_ctype_ctypeidx || !_ctype_mask) return 0;
    unsigned page = _ctype_ctypeidx[unsigned(wc) >> 8];
    if (page == 0) return 0;
    return int(_ctype_mask[page * 256 + (unsigned(wc) & 0xFF)] & bit);
}

// Wide characters are 16 bits wide; WEOF stays WEOF.
wint_t wide_result(wint_t wc) { return wc == WEOF ? WEOF : wc & 0xFFFF; }

}  // namespace

extern "C" {

/* iswalnum */
int iswalnum(wint_t wc) { return wide_class(wc, _CT_ALNUM); }
/* iswalpha */
int iswalpha(wint_t wc) { return wide_class(wc, _CT_ALPHA); }
/* iswblank */
int iswblank(wint_t wc) { return wide_class(wc, _CT_BLANK); }
/* iswcntrl */
int iswcntrl(wint_t wc) { return wide_class(wc, _CT_CNTRL); }
/* iswdigit */
int iswdigit(wint_t wc) { return wide_class(wc, _CT_DIGIT); }
/* iswgraph */
int iswgraph(wint_t wc) { return wide_class(wc, _CT_GRAPH); }
/* iswlower */
int iswlower(wint_t wc) { return wide_class(wc, _CT_LOWER); }
/* iswprint */
int iswprint(wint_t wc) { return wide_class(wc, _CT_PRINT); }
/* iswpunct */
int iswpunct(wint_t wc) { return wide_class(wc, _CT_PUNCT); }
/* iswspace */
int iswspace(wint_t wc) { return wide_class(wc, _CT_SPACE); }
/* iswupper */
int iswupper(wint_t wc) { return wide_class(wc, _CT_UPPER); }
/* iswxdigit */
int iswxdigit(wint_t wc) { return wide_class(wc, _CT_XDIGIT); }

/* towupper */
wint_t towupper(wint_t wc) {
    CrtGuard guard;
    CtypeCategory *ct = CurrentCtype;
    return wide_result(ct->towupper(ct, wc));
}

/* towlower */
wint_t towlower(wint_t wc) {
    CrtGuard guard;
    CtypeCategory *ct = CurrentCtype;
    return wide_result(ct->towlower(ct, wc));
}

/* wctype */
wctype_t wctype(const char *name) {
    CrtGuard guard;
    CtypeCategory *ct = CurrentCtype;
    return ct->wctype(ct, name);
}

/* iswctype */
int iswctype(wint_t wc, wctype_t mask) {
    CrtGuard guard;
    CtypeCategory *ct = CurrentCtype;
    return ct->iswctype(ct, wc, mask);
}

/* cclass */
int cclass(const char *name, wchar_t **members) {
    CrtGuard guard;
    const CtypeCategory *ct = CurrentCtype;
    if (!name || !ct->classes) return -1;
    for (unsigned i = 0; i < ct->class_count; ++i) {
        const CtypeClass &c = ct->classes[i];
        if (strcmp(name, c.name) != 0) continue;
        if (members) *members = const_cast<wchar_t *>(c.members);
        return c.member_count;
    }
    return -1;
}

/* wctrans */
wctrans_t wctrans(const char *name) {
    if (!name) return 0;
    if (strcmp(name, "toupper") == 0) return 1;
    if (strcmp(name, "tolower") == 0) return 2;
    return 0;
}

/* towctrans */
wint_t towctrans(wint_t wc, wctrans_t mapping) {
    if (mapping == 1) return towupper(wc);
    if (mapping == 2) return towlower(wc);
    return wc;
}

}  // extern "C"
