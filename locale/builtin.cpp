// The built-in C ("POSIX") locale: its LocaleObject, the nine category
// objects, the lconv record and the langinfo items; the LocaleObject
// methods and the category init methods; the current-object pointers.
#include "locale/objects.h"

// Character-class and character-map methods (ctype_methods.cpp, charmap.cpp).
wint_t _c_towupper(CtypeCategory *ct, wint_t wc);
wint_t _c_towlower(CtypeCategory *ct, wint_t wc);
wctype_t _c_wctype(CtypeCategory *ct, const char *name);
// The mask is a value that _c_wctype returned for a class name.
int _c_iswctype(CtypeCategory *ct, wint_t wc, wctype_t mask);
// The length must agree with class_count in _crt_c_ctype, which points at this table.
extern const CtypeClass _c_ctype_classes[12];
int _c_mbtowc(CharmapCategory *cm, wchar_t *pwc, const char *s, size_t n);
size_t _c_mbstowcs(CharmapCategory *cm, wchar_t *dst, const char *src, size_t n);
int _c_wctomb(CharmapCategory *cm, char *s, wchar_t wc);
size_t _c_wcstombs(CharmapCategory *cm, char *dst, const wchar_t *src, size_t n);
int _c_mblen(CharmapCategory *cm, const char *s, size_t n);
int _c_csid(CharmapCategory *cm, const char *s);
int _c_wcsid(CharmapCategory *cm, wchar_t wc);
int _c_mbsinit(CharmapCategory *cm, const mbstate_t *ps);
size_t _c_mbrlen(CharmapCategory *cm, int *err, const char *s, size_t n, mbstate_t *ps);
size_t _c_mbrtowc(CharmapCategory *cm, int *err, wchar_t *pwc, const char *s, size_t n,
                  mbstate_t *ps);
size_t _c_mbsrtowcs(CharmapCategory *cm, int *err, wchar_t *dst, const char **src, size_t n,
                    mbstate_t *ps);
size_t _c_wcsrtombs(CharmapCategory *cm, int *err, char *dst, const wchar_t **src, size_t n,
                    mbstate_t *ps);

namespace {

// Being constexpr, this lets the objects below be constant-initialised. Only the type differs
// between them; magic and version are the same in each header.
constexpr ObjectHeader header(uint16_t type) { return {type, kLocaleMagic, kLocaleVersion, 0}; }

// Fills method slots that have no function of their own, so that they hold a callable address
// instead of null.
int unused_method(void) { return 0; }

// For categories that add nothing to the langinfo items or the lconv record.
void init_nothing(LocaleObject *) {}

// lconv strings are char * by their public type; the library never writes
// through them.
constexpr char *lconv_text(const char *s) { return const_cast<char *>(s); }

// ---- category init methods ---------------------------------------------

void charmap_init(LocaleObject *lo) { lo->nl_info[CODESET] = lo->charmap->codeset; }

// Publishes the numeric strings in both places a program can ask for them. Only the pointers are
// stored, so the category object and its strings must outlive their use through the LocaleObject.
void numeric_init(LocaleObject *lo) {
    const NumericCategory *nu = lo->numeric;
    lo->nl_info[RADIXCHAR] = nu->decimal_point;
    lo->nl_info[THOUSEP] = nu->thousands_sep;
    // The lconv record is optional. The langinfo items are set before this test, so an object
    // without a record still answers for them.
    if (!lo->lconv) return;
    lo->lconv->decimal_point = lconv_text(nu->decimal_point);
    lo->lconv->thousands_sep = lconv_text(nu->thousands_sep);
    lo->lconv->grouping = lconv_text(nu->grouping);
}

// Works as numeric_init does, for the monetary members of the same lconv record. The two methods
// write different members, so neither undoes the other's work.
void monetary_init(LocaleObject *lo) {
    const MonetaryCategory *mo = lo->monetary;
    lo->nl_info[CRNCYSTR] = mo->currency_symbol;
    struct lconv *lc = lo->lconv;
    if (!lc) return;
    lc->int_curr_symbol = lconv_text(mo->int_curr_symbol);
    lc->currency_symbol = lconv_text(mo->currency_symbol);
    lc->mon_decimal_point = lconv_text(mo->mon_decimal_point);
    lc->mon_thousands_sep = lconv_text(mo->mon_thousands_sep);
    lc->mon_grouping = lconv_text(mo->mon_grouping);
    lc->positive_sign = lconv_text(mo->positive_sign);
    lc->negative_sign = lconv_text(mo->negative_sign);
    // The numeric members are copied by value, unlike the strings above, so a later change in the
    // category shows up only after another init.
    lc->int_frac_digits = mo->int_frac_digits;
    lc->frac_digits = mo->frac_digits;
    lc->p_cs_precedes = mo->p_cs_precedes;
    lc->p_sep_by_space = mo->p_sep_by_space;
    lc->n_cs_precedes = mo->n_cs_precedes;
    lc->n_sep_by_space = mo->n_sep_by_space;
    lc->p_sign_posn = mo->p_sign_posn;
    lc->n_sign_posn = mo->n_sign_posn;
    lc->left_parenthesis = lconv_text(mo->left_parenthesis);
    lc->right_parenthesis = lconv_text(mo->right_parenthesis);
    lc->debit_sign = lconv_text(mo->debit_sign);
    lc->credit_sign = lconv_text(mo->credit_sign);
}

// Reads lo->messages without a null test; locale_init calls it only when that pointer is set. The
// other category methods here rely on the same rule.
void messages_init(LocaleObject *lo) {
    lo->nl_info[YESEXPR] = lo->messages->yesexpr;
    lo->nl_info[NOEXPR] = lo->messages->noexpr;
}

// Spreads the time category over single langinfo items, storing pointers to its strings and not
// copies.
void time_init(LocaleObject *lo) {
    const TimeCategory *ti = lo->time;
    lo->nl_info[D_T_FMT] = ti->d_t_fmt;
    lo->nl_info[D_FMT] = ti->d_fmt;
    lo->nl_info[T_FMT] = ti->t_fmt;
    lo->nl_info[T_FMT_AMPM] = ti->t_fmt_ampm;
    lo->nl_info[AM_STR] = ti->am_pm[0];
    lo->nl_info[PM_STR] = ti->am_pm[1];
    // The loops need the item numbers of each group to be consecutive and to start with Sunday or
    // January: ABDAY_1 + 0 is "Sun" and MON_1 + 11 is "December" in the built-in locale.
    for (int i = 0; i < 7; ++i) lo->nl_info[ABDAY_1 + i] = ti->abday[i];
    for (int i = 0; i < 7; ++i) lo->nl_info[DAY_1 + i] = ti->day[i];
    for (int i = 0; i < 12; ++i) lo->nl_info[ABMON_1 + i] = ti->abmon[i];
    for (int i = 0; i < 12; ++i) lo->nl_info[MON_1 + i] = ti->mon[i];
}

// Hands out the category's own record, not a copy, so callers share it.
DtConv *time_localdtconv(TimeCategory *ti) { return ti->dtconv; }

// ---- LocaleObject methods -------------------------------------------------

const char *locale_nl_langinfo(LocaleObject *lo, nl_item item) {
    // Valid items run from 0 to kLanginfoItems - 1. Anything else gives null, which keeps the
    // index inside nl_info.
    if (item < 0 || item >= kLanginfoItems) return nullptr;
    return lo->nl_info[item];
}

// Returns the shared record itself, or null if the object has none. A later numeric_init or
// monetary_init on this object changes what earlier callers see through the pointer.
struct lconv *locale_localeconv(LocaleObject *lo) { return lo->lconv; }

// Lets a category leave its init slot null; it then adds nothing.
void call_init(CategoryInit init, LocaleObject *lo) {
    if (init) init(lo);
}

// Every category fills its part, in the order charmap, collate, ctype,
// monetary, numeric, messages, time, syntax, tod.
void locale_init(LocaleObject *lo) {
    // A null category is skipped and the slots it would have filled keep their contents. The
    // category pointers must therefore be in place before init runs, as each method reads its data
    // through them.
    if (lo->charmap) call_init(lo->charmap->init, lo);
    if (lo->collate) call_init(lo->collate->init, lo);
    if (lo->ctype) call_init(lo->ctype->init, lo);
    if (lo->monetary) call_init(lo->monetary->init, lo);
    if (lo->numeric) call_init(lo->numeric->init, lo);
    if (lo->messages) call_init(lo->messages->init, lo);
    if (lo->time) call_init(lo->time->init, lo);
    if (lo->syntax) call_init(lo->syntax->init, lo);
    if (lo->tod) call_init(lo->tod->init, lo);
}

// ---- built-in values --------------------------------------------------------

#define C_D_T_FMT "%a %b %d %H:%M:%S %Y"
// Month first: 7 March 1995 gives 03/07/95.
#define C_D_FMT "%m/%d/%y"
#define C_T_FMT "%H:%M:%S"
// Uses the 12-hour clock: 13:05:09 gives 01:05:09 PM.
#define C_T_FMT_AMPM "%I:%M:%S %p"
// This and the next three macros expand to several initialisers, not one string. They fill the
// arrays of _crt_c_time and also a run of slots in the nl_info table, so adding or dropping a name
// would shift the slots behind it.
#define C_ABDAY "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"
#define C_DAY "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"
#define C_ABMON "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"
#define C_MON "January", "February", "March", "April", "May", "June", "July", "August", \
              "September", "October", "November", "December"
// Shared by the charmap, the syntax category and the langinfo table, so that the three agree on
// the name.
#define C_CODESET "ZEP-850"
// A y in either case followed by any run of letters, so both "y" and "Yes" fit.
#define C_YESEXPR "[yY][[:alpha:]]*"
#define C_NOEXPR "[nN][[:alpha:]]*"

// DtConv's strings are char * by their public type.
#define T(s) const_cast<char *>(s)
// Initialised by position: short and long month names, short and long weekday names, then the
// date-time, date and time formats, AM, PM and the 12-hour format. The order must follow the
// declaration of DtConv. Months come before weekdays here, the reverse of the langinfo table.
constinit DtConv c_dtconv = {
    {T("Jan"), T("Feb"), T("Mar"), T("Apr"), T("May"), T("Jun"), T("Jul"), T("Aug"), T("Sep"),
     T("Oct"), T("Nov"), T("Dec")},
    {T("January"), T("February"), T("March"), T("April"), T("May"), T("June"), T("July"),
     T("August"), T("September"), T("October"), T("November"), T("December")},
    {T("Sun"), T("Mon"), T("Tue"), T("Wed"), T("Thu"), T("Fri"), T("Sat")},
    {T("Sunday"), T("Monday"), T("Tuesday"), T("Wednesday"), T("Thursday"), T("Friday"),
     T("Saturday")},
    T(C_D_T_FMT), T(C_D_FMT), T(C_T_FMT), T("AM"), T("PM"), T(C_T_FMT_AMPM),
};
#undef T

}  // namespace

namespace {
// Gives each byte its own value as weight, which is plain byte order: 'A' is 65 and 'a' is 97, so
// capitals come before small letters. Being constexpr, it can fill a constant-initialised table.
constexpr CollationOrder make_order() {
    CollationOrder t{};
    for (int i = 0; i < 256; ++i) t.values[i] = uint16_t(i);
    return t;
}
}  // namespace

// Holds 256 values, the number that order_count in _crt_c_collate must state.
constinit const CollationOrder _crt_c_order = make_order();

// Characters take one or two bytes, as mb_cur_min and mb_cur_max say. The conversion slots point
// at the _c_ functions declared above, and charmap_init passes the codeset name on to langinfo.
constinit CharmapCategory _crt_c_charmap = {
    .header = header(LOCALE_TYPE_CHARMAP),
    .mbtowc = _c_mbtowc,
    .mbstowcs = _c_mbstowcs,
    .wctomb = _c_wctomb,
    .wcstombs = _c_wcstombs,
    .mblen = _c_mblen,
    .unused1 = unused_method,
    .unused2 = unused_method,
    .csid = _c_csid,
    .wcsid = _c_wcsid,
    .mbsinit = _c_mbsinit,
    .mbrlen = _c_mbrlen,
    .mbrtowc = _c_mbrtowc,
    .unused3 = unused_method,
    .mbsrtowcs = _c_mbsrtowcs,
    .wcsrtombs = _c_wcsrtombs,
    .init = charmap_init,
    .data = nullptr,
    .codeset = C_CODESET,
    .mb_cur_max = 2,
    .mb_cur_min = 1,
    .reserved = 1,
    .csid_table = nullptr,
};

// Collates by byte value: characters and weights both run from 0 to 255 and order_table is the
// identity table. There are no collating elements, so element_table is null and element_count is
// 0; the two must change together.
constinit CollateCategory _crt_c_collate = {
    .header = header(LOCALE_TYPE_COLLATE),
    .strcoll = _builtin_strcoll,
    .strxfrm = _builtin_strxfrm,
    .unused1 = unused_method,
    .unused2 = unused_method,
    .null_slot = nullptr,
    .regcomp = _builtin_regcomp,
    .regerror = _builtin_regerror,
    .regexec = _builtin_regexec,
    .regfree = _builtin_regfree,
    .init = init_nothing,
    .data = nullptr,
    .nord = 0,
    .pad1 = {},
    .reserved1 = 1,
    .wc_min = 0,
    .wc_max = 255,
    .weight_min = 0,
    .weight_max = 255,
    .char_table = nullptr,
    .reserved2 = {0, 0},
    .element_count = 0,
    .pad2 = 0,
    .element_table = nullptr,
    .order_table = _crt_c_order.values,
    .order_count = 256,
    .pad3 = 0,
};

// The class table is installed by the start-up routine, once it is built.
constinit CtypeCategory _crt_c_ctype = {
    .header = header(LOCALE_TYPE_CTYPE),
    .towupper = _c_towupper,
    .towlower = _c_towlower,
    .wctype = _c_wctype,
    .iswctype = _c_iswctype,
    .init = init_nothing,
    .data = nullptr,
    .min_wc = 0,
    .max_wc = 255,
    .upperidx = nullptr,
    .loweridx = nullptr,
    .upper = nullptr,
    .lower = nullptr,
    .ctype_table = nullptr,
    .cmask = nullptr,
    .mask = nullptr,
    .ctypeidx = nullptr,
    .class_count = 12,
    .pad = {},
    .classes = _c_ctype_classes,
};

// '\xFF' has all bits set and equals CHAR_MAX where char is unsigned, the value by which the C
// standard marks a numeric lconv member as not available. The values are repeated in _crt_c_lconv
// and must stay equal to it.
constinit MonetaryCategory _crt_c_monetary = {
    .header = header(LOCALE_TYPE_MONETARY),
    .strfmon = _builtin_strfmon,
    .init = monetary_init,
    .data = nullptr,
    .int_curr_symbol = "",
    .currency_symbol = "",
    .mon_decimal_point = "",
    .mon_thousands_sep = "",
    .mon_grouping = "",
    .positive_sign = "",
    .negative_sign = "",
    .int_frac_digits = '\xFF',
    .frac_digits = '\xFF',
    .p_cs_precedes = '\xFF',
    .p_sep_by_space = '\xFF',
    .n_cs_precedes = '\xFF',
    .n_sep_by_space = '\xFF',
    .p_sign_posn = '\xFF',
    .n_sign_posn = '\xFF',
    .debit_sign = "",
    .credit_sign = "",
    .left_parenthesis = "",
    .right_parenthesis = "",
};

// The radix character also stands in _crt_c_lconv and in the nl_info table. A change here alone
// would be seen through those two only after numeric_init has run.
constinit NumericCategory _crt_c_numeric = {
    .header = header(LOCALE_TYPE_NUMERIC),
    .init = numeric_init,
    .data = nullptr,
    .decimal_point = ".",
    .thousands_sep = "",
    .grouping = "",
};

// Both patterns come from the macros that also fill the langinfo table, so messages_init stores
// the same text that is already there.
constinit MessagesCategory _crt_c_messages = {
    .header = header(LOCALE_TYPE_MESSAGES),
    .rpmatch = _builtin_rpmatch,
    .init = messages_init,
    .data = nullptr,
    .yesexpr = C_YESEXPR,
    .noexpr = C_NOEXPR,
};

// Formats and names come from the C_ macros, which keeps them equal to the langinfo table.
// c_dtconv spells its names out a second time, so a changed name must be changed there as well.
// There are no alternative digits: the pointer is null and the count 0.
constinit TimeCategory _crt_c_time = {
    .header = header(LOCALE_TYPE_TIME),
    .strftime = _builtin_strftime,
    .strptime = _builtin_strptime,
    .wcsftime = _builtin_wcsftime,
    .init = time_init,
    .data = nullptr,
    .localdtconv = time_localdtconv,
    .d_fmt = C_D_FMT,
    .t_fmt = C_T_FMT,
    .d_t_fmt = C_D_T_FMT,
    .t_fmt_ampm = C_T_FMT_AMPM,
    .abday = {C_ABDAY},
    .day = {C_DAY},
    .abmon = {C_ABMON},
    .mon = {C_MON},
    .am_pm = {"AM", "PM"},
    .era = "",
    .era_year = "",
    .era_d_fmt = "",
    .alt_digits = nullptr,
    .alt_digit_count = 0,
    .dtconv = &c_dtconv,
};

// constinit requires _loc_c_tod to be usable in a constant expression; otherwise this line does
// not compile.
constinit TodCategory _crt_c_tod = _loc_c_tod(init_nothing, "EST", "EDT");

// Each member is a string of one character; "\\" is a single backslash in memory.
constinit SyntaxCategory _crt_c_syntax = {
    .header = header(LOCALE_TYPE_SYNTAX),
    .init = init_nothing,
    .data = nullptr,
    .codeset = C_CODESET,
    .backslash = "\\",
    .right_brace = "}",
    .left_brace = "{",
    .right_bracket = "]",
    .left_bracket = "[",
    .circumflex = "^",
    .tilde = "~",
    .exclamation_mark = "!",
    .number_sign = "#",
    .vertical_line = "|",
    .dollar_sign = "$",
    .commercial_at = "@",
    .grave_accent = "`",
};

// Starts with the same values that numeric_init and monetary_init would store, so localeconv can
// answer before locale_init has run. It is not const because those two methods write to it.
constinit struct lconv _crt_c_lconv = {
    .decimal_point = lconv_text("."),
    .thousands_sep = lconv_text(""),
    .grouping = lconv_text(""),
    .int_curr_symbol = lconv_text(""),
    .currency_symbol = lconv_text(""),
    .mon_decimal_point = lconv_text(""),
    .mon_thousands_sep = lconv_text(""),
    .mon_grouping = lconv_text(""),
    .positive_sign = lconv_text(""),
    .negative_sign = lconv_text(""),
    .int_frac_digits = '\xFF',
    .frac_digits = '\xFF',
    .p_cs_precedes = '\xFF',
    .p_sep_by_space = '\xFF',
    .n_cs_precedes = '\xFF',
    .n_sep_by_space = '\xFF',
    .p_sign_posn = '\xFF',
    .n_sign_posn = '\xFF',
    .left_parenthesis = lconv_text(""),
    .right_parenthesis = lconv_text(""),
    .debit_sign = lconv_text(""),
    .credit_sign = lconv_text(""),
};

// The nl_info initialisers go by position and must follow the item numbers that the init methods
// index by. Counting from 0, the short weekday names start at slot 8, the full ones at 15, the
// short months at 22, the full months at 34 and the radix character at 46.
constinit LocaleObject _crt_c_locale = {
    .header = header(LOCALE_TYPE_LOCALE),
    .nl_langinfo = locale_nl_langinfo,
    .localeconv = locale_localeconv,
    .init = locale_init,
    .data = nullptr,
    .nl_info = {
        "",
        C_CODESET,
        C_D_T_FMT, C_D_FMT, C_T_FMT, C_T_FMT_AMPM,
        "AM", "PM",
        C_ABDAY,
        C_DAY,
        C_ABMON,
        C_MON,
        ".", "",
        C_YESEXPR, C_NOEXPR,
        "",
    },
    .lconv = &_crt_c_lconv,
    .charmap = &_crt_c_charmap,
    .collate = &_crt_c_collate,
    .ctype = &_crt_c_ctype,
    .monetary = &_crt_c_monetary,
    .numeric = &_crt_c_numeric,
    .messages = &_crt_c_messages,
    .time = &_crt_c_time,
    .tod = &_crt_c_tod,
    .syntax = &_crt_c_syntax,
};

// Constant initialisation makes this and the pointers below valid before any constructor runs. The
// pointers are not const, though the objects they start with are fixed.
constinit LocaleObject *CurrentLocale = &_crt_c_locale;
// This and the pointers below repeat the category members of _crt_c_locale. They are separate
// variables, so assigning CurrentLocale alone does not move them.
constinit CharmapCategory *CurrentCharmap = &_crt_c_charmap;
constinit CollateCategory *CurrentCollate = &_crt_c_collate;
constinit CtypeCategory *CurrentCtype = &_crt_c_ctype;
constinit MonetaryCategory *CurrentMonetary = &_crt_c_monetary;
constinit NumericCategory *CurrentNumeric = &_crt_c_numeric;
constinit MessagesCategory *CurrentMessages = &_crt_c_messages;
constinit TimeCategory *CurrentTime = &_crt_c_time;
constinit TodCategory *CurrentTod = &_crt_c_tod;
// Starts at the same object as the syntax member of _crt_c_locale, like its neighbours.
constinit SyntaxCategory *CurrentSyntax = &_crt_c_syntax;
