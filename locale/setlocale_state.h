// setlocale_state.h - the per-category bookkeeping of setlocale and the
// records exchanged with locale modules.
#pragma once

#include "locale/objects.h"

constexpr int kLocaleCategories = 8;
constexpr size_t kLocaleNameMax = 260;      // characters of a stored name
constexpr size_t kLocaleNameSlot = kLocaleNameMax + 1;
constexpr size_t kModuleFileSlot = 266;
constexpr size_t kCompositeNameSize = 3132;

// Passed to a module's instantiate.
struct LocaleServices {
    void *(*malloc)(size_t size);
    void (*free)(void *p);
    char *(*fcvt)(double value, int ndigits, int *dec, int *sign);
    int (*atoi)(const char *s);
    RuntimeGlobals *globals;
};
static_assert(sizeof(LocaleServices) == 20);

// A module's own copies of the library's locale variables; after every
// successful change the library stores its values through each pointer.
struct LocaleGlobalsBlock {
    LocaleObject **current_locale;
    CtypeCategory **current_ctype;
    CharmapCategory **current_charmap;
    CollateCategory **current_collate;
    MonetaryCategory **current_monetary;
    NumericCategory **current_numeric;
    TimeCategory **current_time;
    MessagesCategory **current_messages;
    SyntaxCategory **current_syntax;
    TodCategory **current_tod;
    const short **ctype;
    const unsigned char **ctype_upperidx;
    const unsigned char **ctype_loweridx;
    const unsigned short **ctype_upper;
    const unsigned short **ctype_lower;
    const unsigned char **ctype_ctypeidx;
    const unsigned short **ctype_cmask;
    const unsigned int **ctype_mask;
    int *mb_cur_max;
};
static_assert(sizeof(LocaleGlobalsBlock) == 19 * 4);

using LocaleInstantiate = LocaleObject *(*)(LocaleServices *services, LocaleGlobalsBlock **globals_slot);

// The module in use for one category.
struct CategoryModule {
    LocaleObject *object;
    HMODULE handle;
    LocaleGlobalsBlock *globals;
};

struct SetlocaleState {
    char names[kLocaleCategories][kLocaleNameSlot];
    char files[kLocaleCategories][kModuleFileSlot];
    char alternates[kLocaleCategories][kModuleFileSlot];
    bool plain_name[kLocaleCategories];
    CategoryModule loaded[kLocaleCategories];
    char saved_files[kLocaleCategories][kModuleFileSlot];
    CategoryModule saved[kLocaleCategories];
    char composite_name[kCompositeNameSize];
    bool restoring;
};

extern SetlocaleState _crt_setlocale;
extern LocaleObject _crt_composite_locale;
extern struct lconv _crt_static_lconv;

// Name grammar (setlocale_names.cpp): store the argument into the name
// slots; false on a malformed composite list.
bool _crt_locale_parse(SetlocaleState *st, int category, const char *locale);
// The query result for a category (a slot, or the composite list).
const char *_crt_locale_query(SetlocaleState *st, int category);
// Module file names for the categories to install; false when a name does
// not fit its slot.
bool _crt_locale_files(SetlocaleState *st, int category);

// Loading (setlocale_load.cpp): the LocaleObject for category c, or null.
LocaleObject *_crt_locale_load(SetlocaleState *st, int c);
