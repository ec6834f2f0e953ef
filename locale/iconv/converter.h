// converter.h - code-set converters: the method record every converter
// shares, the table converter's and the two-step converter's descriptors,
// and the pieces of iconv_open.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include "locale/objects.h"

struct ConverterCore;
using ConvOpen = ConverterCore *(*)(ConverterCore *core, const char *to, const char *from);
using ConvConvert = size_t (*)(ConverterCore *cd, char **in, size_t *inleft, char **out, size_t *outleft);
using ConvClose = int (*)(ConverterCore *cd);

// The first 28 bytes of every conversion descriptor.
struct ConverterCore {
    ObjectHeader header;     // type 10, magic 0x4C43, version, size 28
    ConvOpen open;
    ConvConvert convert;
    ConvClose close;
    int error;               // error number of the last convert (or open)
};
static_assert(sizeof(ConverterCore) == 28);

constexpr uint16_t kConverterType = 10;
constexpr uint32_t kConverterVersion = 0x40000000;
// A module core of at least this version with bit 0 set accepts a modifier.
constexpr uint32_t kModifierBit = 1;

constexpr size_t kTableFileBytes = 288;

// A table file, as read.
struct TranslationTable {
    uint8_t kind;            // 's' or '2'
    uint8_t check;           // non-zero: the invalid marker marks invalid input
    uint8_t invalid;
    uint8_t substitute_flag; // non-zero: a value equal to trigger is written as substitute
    uint8_t substitute;
    uint8_t trigger;
    uint8_t unused[26];
    uint8_t map[256];
};
static_assert(sizeof(TranslationTable) == kTableFileBytes);

struct TableDescriptor {
    ConverterCore core;
    TranslationTable table;
};
static_assert(sizeof(TableDescriptor) == 316);

struct UcsDescriptor {
    ConverterCore core;
    ConverterCore *to_target;   // "UCS-2" -> target
    ConverterCore *from_source; // source -> "UCS-2"
    char *buffer;               // intermediate UCS-2 text
    size_t capacity;            // usable bytes of buffer
    char *pending;              // intermediate text not yet converted (never kept: see ucs_conv.cpp)
    size_t pending_bytes;
};
static_assert(sizeof(UcsDescriptor) == 52);

inline ConverterCore *const kBadDescriptor = reinterpret_cast<ConverterCore *>(-1);

// The table converters (table_conv.cpp): the convert routine a table
// selects, and the close routine.
ConvConvert _crt_table_convert_for(const TranslationTable &t);
int _crt_table_close(ConverterCore *cd);

// The two-step converter through "UCS-2" (ucs_conv.cpp).
extern ConverterCore Universal_UCS_Conv;

// iconv_open without its guard (iconv_search.cpp); sets errno on failure.
ConverterCore *_crt_iconv_open(const char *tocode, const char *fromcode);
int _crt_iconv_close(ConverterCore *cd);
