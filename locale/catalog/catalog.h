// catalog.h - message catalogs: the file format, the descriptor and the
// pieces of catopen, catgets and catclose.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

constexpr uint32_t kCatalogMagic = 505;
constexpr size_t kCatalogHeader = 28;
constexpr int kOpenCatalogs = 10;

struct CatalogEntry {           // as in the file
    uint16_t number;
    uint16_t length;            // of the text, without its terminator
    uint32_t offset;            // from the start of the file; 0: no message
};
static_assert(sizeof(CatalogEntry) == 8);

struct CatalogSet {             // one row of the set index
    uint16_t number;
    uint16_t count;             // highest message number + 1
    CatalogEntry *entries;      // by message number
    char **texts;               // cached texts, null until read
};
static_assert(sizeof(CatalogSet) == 12);

struct CatalogDescriptor {
    void *scratch;              // the directory while loading
    char *name;                 // as given to catopen
    FILE *stream;
    uint8_t *header;            // the file's 28-byte header
    CatalogSet *sets;           // rows 0 .. highest
    uint32_t highest;
    int32_t open_count;
    int32_t pid;
    uint32_t unused;
};

// Open the catalog file for a name (catalog_locate.cpp); null if none.
FILE *_crt_catalog_locate(const char *name, int oflag);
// Read the header and directory and build the set index
// (catalog_load.cpp); false for a file that is not a whole catalog.
bool _crt_catalog_load(CatalogDescriptor *cd, int oflag);
// Free the index, cached texts, stream, header (not the name or record).
void _crt_catalog_unload(CatalogDescriptor *cd);
