// Loading a catalog: the header, the directory of sets and messages, and
// the set index built from it.  A file whose directory runs past its end,
// that holds fewer sets or messages than it claims, or that names a set
// above its highest or the same set twice is refused.
#include "locale/catalog/catalog.h"

#include <stdlib.h>
#include <string.h>

namespace {

uint16_t u16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t *p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

bool read_at(FILE *f, long at, void *buf, size_t n) {
    return fseek(f, at, SEEK_SET) == 0 && fread(buf, 1, n, f) == n;
}

// The set index from the directory (after the header) of nsets sets.
bool build_index(CatalogDescriptor *cd, const uint8_t *dir, size_t dir_bytes, uint32_t nsets) {
    cd->sets = static_cast<CatalogSet *>(calloc(cd->highest + 1, sizeof(CatalogSet)));
    if (!cd->sets) return false;
    size_t pos = 0;
    for (uint32_t i = 0; i < nsets; ++i) {
        uint16_t number = u16(dir + pos), count = u16(dir + pos + 2);
        pos += 4;
        if (number > cd->highest || cd->sets[number].entries) return false;
        uint32_t top = 0;
        for (uint32_t k = 0; k < count; ++k) {
            uint16_t m = u16(dir + pos + 8 * k);
            if (m + 1u > top) top = m + 1u;
        }
        CatalogSet &s = cd->sets[number];
        s.number = number;
        s.count = uint16_t(top > 0xFFFF ? 0xFFFF : top);
        s.entries = static_cast<CatalogEntry *>(calloc(top ? top : 1, sizeof(CatalogEntry)));
        s.texts = static_cast<char **>(calloc(top ? top : 1, sizeof(char *)));
        if (!s.entries || !s.texts) return false;
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t *e = dir + pos + 8 * k;
            CatalogEntry ent = {u16(e), u16(e + 2), u32(e + 4)};
            if (ent.number < s.count) s.entries[ent.number] = ent;
        }
        pos += 8u * count;
    }
    return pos <= dir_bytes;
}

}  // namespace

bool _crt_catalog_load(CatalogDescriptor *cd, int oflag) {
    FILE *f = _crt_catalog_locate(cd->name, oflag);
    if (!f) return false;
    cd->stream = f;
    uint8_t head[kCatalogHeader];
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    if (size < long(kCatalogHeader) || !read_at(f, 0, head, kCatalogHeader) || u32(head) != kCatalogMagic)
        return false;
    uint32_t nsets = u16(head + 4);
    cd->highest = u16(head + 6);
    // Walk the set headers to the end of the directory, inside the file.
    size_t end = kCatalogHeader;
    for (uint32_t i = 0; i < nsets; ++i) {
        uint8_t sh[4];
        if (end + 4 > size_t(size) || !read_at(f, long(end), sh, 4)) return false;
        end += 4 + 8u * u16(sh + 2);
        if (end > size_t(size)) return false;
    }
    cd->header = static_cast<uint8_t *>(malloc(kCatalogHeader));
    uint8_t *dir = static_cast<uint8_t *>(malloc(end));
    cd->scratch = dir;
    if (!cd->header || !dir || !read_at(f, 0, dir, end)) return false;
    memcpy(cd->header, dir, kCatalogHeader);
    bool ok = build_index(cd, dir + kCatalogHeader, end - kCatalogHeader, nsets);
    free(dir);
    cd->scratch = nullptr;
    return ok;
}

void _crt_catalog_unload(CatalogDescriptor *cd) {
    if (cd->sets) {
        for (uint32_t s = 0; s <= cd->highest; ++s) {
            CatalogSet &set = cd->sets[s];
            if (set.texts)
                for (uint32_t m = 0; m < set.count; ++m) free(set.texts[m]);
            free(set.texts);
            free(set.entries);
        }
        free(cd->sets);
    }
    free(cd->scratch);
    free(cd->header);
    if (cd->stream) fclose(cd->stream);
    cd->sets = nullptr;
    cd->scratch = nullptr;
    cd->header = nullptr;
    cd->stream = nullptr;
}
