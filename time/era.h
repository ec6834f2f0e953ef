// era.h - the entries of a locale's era description, shared by the
// formatter and the parser.
//
//   entry;entry;...   entry = dir:offset:start:end:name:format
//
// dir is "+" or "-", offset the year number at the era's start, a date is
// year, month and day separated by one character each (the year may carry a
// "-"), and an end of "+*" or "-*" leaves the era open.
#pragma once

#include <stdint.h>

namespace crt_time {

struct EraDate {
    int32_t year, month, day;
};

struct EraEntry {
    char direction;             // '+' or '-'
    int32_t offset;
    EraDate start, end;
    bool open_end;
    const char *name;           // not terminated: name_len bytes
    uint32_t name_len;
    const char *format;         // not terminated: format_len bytes
    uint32_t format_len;
};

// Parse the entry that starts at *p; on success *p moves past it (and its
// ";").  False for a malformed entry or at the end of the text.
bool next_era(const char *&p, EraEntry &e);

// The first entry containing the date (year, month 1-12, day); false if none.
bool find_era(const char *era, int32_t year, int32_t month, int32_t day, EraEntry &out);

// The year within the era of a date that it contains.
int32_t era_year_of(const EraEntry &e, int32_t year, int32_t month, int32_t day);

}  // namespace crt_time
