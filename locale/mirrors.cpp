// The exported data that mirror the current locale objects, the routines
// that refresh them, and the start-up and shutdown of the locale machinery.
#include "locale/objects.h"

#include <ctype.h>
#include <string.h>

extern "C" {
/* _ctype */
const short *_ctype;
/* _ctype_upperidx */
const unsigned char *_ctype_upperidx;
/* _ctype_loweridx */
const unsigned char *_ctype_loweridx;
/* _ctype_upper */
const unsigned short *_ctype_upper;
/* _ctype_lower */
const unsigned short *_ctype_lower;
/* _ctype_cmask */
const unsigned short *_ctype_cmask;
/* _ctype_mask */
const unsigned int *_ctype_mask;
/* _ctype_ctypeidx */
const unsigned char *_ctype_ctypeidx;
/* _mb_cur_max */
int _mb_cur_max = 2;
}

LibSem _locale_lock = LIBSEM_STATIC;

// The record getsyntx returns, as the built-in syntax object fills it.
struct variant _crt_variant = {
    const_cast<char *>("ZEP-850"), '\\', ']', '[', '}', '{', '^', '~', '!', '#', '|', '$', '@', '`',
};

namespace {

constexpr uint32_t kDbcsTableBytes = 16;

// The code page that a codeset "ZEP-<decimal number>" names, else 0.
uint32_t codeset_code_page(const char *codeset) {
    if (!codeset || strncmp(codeset, "ZEP-", 4) != 0 || !codeset[4]) return 0;
    uint32_t cp = 0;
    for (const char *p = codeset + 4; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        uint32_t digit = uint32_t(*p - '0');
        if (cp > (0xFFFFFFFFu - digit) / 10) return 0;
        cp = cp * 10 + digit;
    }
    return cp;
}

// The country whose double-byte code pages these are.
uint32_t code_page_country(uint32_t cp) {
    switch (cp) {
    case 932: case 942: return 81;
    case 934: case 944: return 82;
    case 936: case 946: return 86;
    case 938: case 948: return 88;
    default: return 0;
    }
}

char first_char(const char *s) { return s ? s[0] : '\0'; }

}  // namespace

extern "C" {

void _locale_refresh_ctype(void) {
    const CtypeCategory *ct = CurrentCtype;
    _ctype_upperidx = ct->upperidx;
    _ctype_loweridx = ct->loweridx;
    _ctype_upper = ct->upper;
    _ctype_lower = ct->lower;
    _ctype = ct->ctype_table;
    _ctype_cmask = ct->cmask;
    _ctype_mask = ct->mask;
    _ctype_ctypeidx = ct->ctypeidx;
}

void _locale_refresh_mbstate(const void *globals_slot) {
    const CharmapCategory *cm = CurrentCharmap;
    _mb_cur_max = cm->mb_cur_max;
    uint8_t *table = _crt_globals.dbcs_table;
    if (!table) return;
    HostCountryCode cc = {0, 0};
    if (globals_slot) {
        cc.codepage = codeset_code_page(cm->codeset);
        cc.country = code_page_country(cc.codepage);
    }
    if (DosQueryDBCSEnv(kDbcsTableBytes, &cc, reinterpret_cast<char *>(table)) != 0)
        table[0] = table[1] = 0;
}

void _locale_refresh_tod(void) {
    const TodCategory *tz = CurrentTod;
    _tzname[0] = const_cast<char *>(tz->std_name ? tz->std_name : "");
    _tzname[1] = const_cast<char *>(tz->dst_name ? tz->dst_name : "");
    _timezone = long(tz->tz_minutes_west) * 60;
    _daylight = tz->dst_name && tz->dst_name[0] ? 1 : 0;
}

void _locale_refresh_syntax(void) {
    const SyntaxCategory *sy = CurrentSyntax;
    struct variant &v = _crt_variant;
    v.codeset = const_cast<char *>(sy->codeset);
    v.backslash = first_char(sy->backslash);
    v.right_brace = first_char(sy->right_brace);
    v.left_brace = first_char(sy->left_brace);
    v.right_bracket = first_char(sy->right_bracket);
    v.left_bracket = first_char(sy->left_bracket);
    v.circumflex = first_char(sy->circumflex);
    v.tilde = first_char(sy->tilde);
    v.exclamation_mark = first_char(sy->exclamation_mark);
    v.number_sign = first_char(sy->number_sign);
    v.vertical_line = first_char(sy->vertical_line);
    v.dollar_sign = first_char(sy->dollar_sign);
    v.commercial_at = first_char(sy->commercial_at);
    v.grave_accent = first_char(sy->grave_accent);
}

// Runs after the C locale's class table has been built.
int _locale_startup(void) {
    if (_CreateSem(&_locale_lock, false) != 0) return -1;
    _crt_c_ctype.ctype_table = _crt_c_class_table;
    _locale_refresh_ctype();
    _locale_refresh_mbstate(nullptr);
    _locale_refresh_tod();
    _locale_refresh_syntax();
    return 0;
}

// Loaded locale modules stay loaded until the process ends.
int _locale_shutdown(void) {
    _CloseSem(&_locale_lock);
    return 0;
}

}  // extern "C"
