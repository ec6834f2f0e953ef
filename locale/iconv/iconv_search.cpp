// iconv_open: the converter name from the two code-set names, the search of
// the converter directories for a module or a translation table (directly
// or through a directory's list file), the alias file of "UCS-2", and the
// built-in two-step converter as the last resort.
#include "locale/iconv/converter.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace {

// Finds or builds the converter for a pair of code-set names. _crt_iconv_open turns the names into
// a Request and offers it to try_dir for one directory after another; there a loadable module is
// preferred to a translation table, and a list file can redirect either. When the search ends
// without a converter, and not because a module's open failed, a pair with no UCS-2 side goes to
// the built-in converter, which calls _crt_iconv_open again for each half. Failed probes may write
// errno, so its value on entry is put back on success.
constexpr size_t kNameMax = 259;
// Limit for directory plus subdirectory plus file name, checked before a path is built; the path
// buffers add room beyond it.
constexpr size_t kPathMax = 256;
const char kDefaultDir[] = "\\zepcrt\\locale";

// ---- whole files -------------------------------------------------------------

// The whole file in a block from malloc (with a terminating 0), or null.
char *read_whole(const char *path, size_t *size) {
    FILE *f = fopen(path, "rb");
    if (!f) return nullptr;
    char *text = nullptr;
    long n = -1;
    if (fseek(f, 0, SEEK_END) == 0) n = ftell(f);
    // The size must be known and below 16 MiB (0x1000000). An empty file is accepted and gives a
    // block holding just the 0.
    if (n >= 0 && n < 0x1000000 && fseek(f, 0, SEEK_SET) == 0) {
        text = static_cast<char *>(malloc(size_t(n) + 1));
        if (text && fread(text, 1, size_t(n), f) != size_t(n)) {
            free(text);
            text = nullptr;
        }
    }
    fclose(f);
    if (text) {
        text[n] = '\0';
        *size = size_t(n);
    }
    return text;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// ---- search directories --------------------------------------------------------

// The directories in order: LOCPATH's elements (an empty one is "."), then
// the default directory (the host's locale directory, else \zepcrt\locale)
// unless LOCPATH is exactly that.
struct DirList {
    char text[1024];
    // These point into text or at the default directory's string, so a copied DirList would still
    // refer to the original's text.
    const char *dirs[64];
    int count;
};

void search_dirs(DirList *l) {
    l->count = 0;
    const char *def = ZhLocalePath();
    if (!def) def = kDefaultDir;
    const char *locpath = getenv("LOCPATH");
    size_t used = 0;
    if (locpath && *locpath) {
        size_t n = strlen(locpath);
        if (n >= sizeof l->text) n = sizeof l->text - 1;
        memcpy(l->text, locpath, n);
        l->text[n] = '\0';
        used = n + 1;
        // Splitting stops at 63 entries to keep the last of the 64 slots for the default
        // directory. For example, ";a" gives "." and then "a".
        for (char *p = l->text; p && l->count < 63;) {
            char *end = strchr(p, ';');
            if (end) *end = '\0';
            l->dirs[l->count++] = *p ? p : ".";
            p = end ? end + 1 : nullptr;
        }
        if (strcmp(locpath, def) == 0) return;
    }
    (void)used;
    l->dirs[l->count++] = def;
}

// ---- the alias file ------------------------------------------------------------

char *g_aliases;       // the alias file, read once per process
// Set only after a file was read, so a failed search is repeated at the next call.
bool g_aliases_read;

bool read_aliases() {
    if (g_aliases_read) return g_aliases != nullptr;
    DirList dl;
    search_dirs(&dl);
    for (int i = 0; i < dl.count; ++i) {
        char path[kPathMax + 32];
        // The suffix needs 17 characters and a 0, which the 20 covers. A directory that is too
        // long ends the alias search; it is not skipped.
        if (strlen(dl.dirs[i]) + 20 > kPathMax) {
            _crt_set_errno(ENAMETOOLONG);
            return false;
        }
        strcpy(path, dl.dirs[i]);
        strcat(path, "\\uconvTab\\ucs.als");
        struct stat st;
        if (_stat(path, &st) != 0) continue;
        size_t size;
        char *text = read_whole(path, &size);
        if (!text) continue;
        g_aliases = text;
        g_aliases_read = true;
        return true;
    }
    _crt_set_errno(EINVAL);
    return false;
}

// Whether name is "UCS-2" or begins with a word of the alias file.
bool is_ucs2(const char *name) {
    if (strcmp(name, "UCS-2") == 0) return true;
    if (!read_aliases()) return false;
    const char *p = g_aliases;
    while (*p) {
        if (*p == '#') {
            while (*p && *p != '\n') ++p;
            continue;
        }
        if (is_space(*p)) { ++p; continue; }
        const char *w = p;
        while (*p && !is_space(*p) && *p != '#') ++p;
        size_t n = size_t(p - w);
        // Only the word's length is compared, so a word "UCS-2" also accepts "UCS-2@X". Case
        // counts, and names arrive in upper case, so the words must be in upper case to match.
        if (strncmp(name, w, n) == 0) return true;
    }
    return false;
}

// ---- list files ------------------------------------------------------------------

// The value for key in a list file, copied into value; false if none.
bool list_lookup(const char *path, const char *key, char *value, size_t cb) {
    size_t size;
    char *text = read_whole(path, &size);
    if (!text) return false;
    bool found = false;
    char *p = text;
    while (*p && !found) {
        // one line: key, value
        char *line_end = strchr(p, '\n');
        if (line_end) *line_end = '\0';
        // The comment is cut off first, so a ';' inside it does not act as the end mark looked for
        // next.
        char *hash = strchr(p, '#');
        if (hash) *hash = '\0';
        char *semi = strchr(p, ';');
        // A ';' ends the whole list, not just its line: "A_B x.dll ;" still yields key "A_B" and
        // value "x.dll", but no later line is read.
        bool last = semi != nullptr;
        if (semi) *semi = '\0';
        char *k = p;
        while (is_space(*k)) ++k;
        char *ke = k;
        while (*ke && !is_space(*ke)) ++ke;
        char *v = ke;
        while (is_space(*v)) ++v;
        char *ve = v;
        while (*ve && !is_space(*ve)) ++ve;
        // A value that does not fit in cb with its 0 is passed over, never truncated, and the scan
        // goes on with the next line.
        if (ke > k && ve > v && size_t(ke - k) == strlen(key) && memcmp(k, key, size_t(ke - k)) == 0 &&
            size_t(ve - v) < cb) {
            memcpy(value, v, size_t(ve - v));
            value[ve - v] = '\0';
            found = true;
        }
        if (last || !line_end) break;
        p = line_end + 1;
    }
    free(text);
    return found;
}

// ---- converters in a directory -----------------------------------------------------

using ConvInstantiate = void *(*)(void);
using CoreFactory = ConverterCore *(*)(void);

ConverterCore *load_module(const char *path) {
    char fail[100];
    HMODULE h = 0;
    // The path is tried as given, then with ".dll" added; the 5 below covers that suffix and its
    // 0.
    if (DosLoadModule(fail, sizeof fail, path, &h) != 0) {
        char dll[kPathMax + 40];
        if (strlen(path) + 5 > sizeof dll) return nullptr;
        strcpy(dll, path);
        strcat(dll, ".dll");
        if (DosLoadModule(fail, sizeof fail, dll, &h) != 0) return nullptr;
    }
    void *entry = nullptr;
    if (DosQueryProcAddr(h, 0, "instantiate", &entry) != 0 || !entry) return nullptr;
    void *r = reinterpret_cast<ConvInstantiate>(entry)();
    if (!r) return nullptr;
    ConverterCore *core = static_cast<ConverterCore *>(r);
    // "instantiate" may return the core itself or a function that makes it; the magic number at
    // the returned address tells which.
    if (core->header.magic == kLocaleMagic) return core;
    // Otherwise a function that gives the core.
    core = reinterpret_cast<CoreFactory>(r)();
    if (core && core->header.magic == kLocaleMagic && core->header.type_id == kConverterType) return core;
    return nullptr;
}

struct Request {
    char to[kNameMax + 1];       // upper case, with any modifier
    char from[kNameMax + 1];
    char name[2 * kNameMax + 8]; // the converter name
    char key[2 * kNameMax + 8];  // the list-file key
    // Points into the caller's tocode, so it keeps the caller's letter case and depends on that
    // string during the open.
    const char *modifier;        // from "@" on, or ""
    bool to_ucs, from_ucs;
};

void join3(char *out, const char *dir, const char *sub, const char *file) {
    strcpy(out, dir);
    strcat(out, sub);
    strcat(out, file);
}

// None lets the search go on, Stop ends the directory search but still permits the built-in
// converter, and OpenFailed ends the whole request.
enum class Found { None, Done, Stop, OpenFailed };

// Look in one directory: a module, else a table.
Found try_dir(const Request &r, const char *dir, ConverterCore **result) {
    char path[kPathMax + 2 * kNameMax + 40], value[kPathMax];
    join3(path, dir, "\\iconv\\", r.name);
    ConverterCore *core = load_module(path);
    if (!core) {
        join3(path, dir, "\\iconv\\", "iconv.lst");
        if (list_lookup(path, r.key, value, sizeof value)) {
            join3(path, dir, "\\iconv\\", value);
            core = load_module(path);
        }
    }
    if (core) {
        // A module must announce modifier support through both its version and the modifier bit,
        // or the request is refused.
        if (r.modifier[0] && !(core->header.version >= kConverterVersion && (core->header.version & kModifierBit))) {
            _crt_set_errno(EINVAL);
            return Found::Stop;
        }
        // A UCS-2 side is passed as an empty name, from which the module can tell its direction;
        // on the target side the modifier, if any, takes that place.
        const char *to = r.to_ucs ? r.modifier : r.to;
        const char *from = r.from_ucs ? "" : r.from;
        ConverterCore *cd = core->open ? core->open(core, to, from) : nullptr;
        if (!cd || cd == kBadDescriptor) {
            _crt_set_errno(core->error ? core->error : EINVAL);
            return Found::OpenFailed;
        }
        *result = cd;
        return Found::Done;
    }
    join3(path, dir, "\\iconvTab\\", r.name);
    FILE *f = fopen(path, "rb");
    if (!f) {
        join3(path, dir, "\\iconvTab\\", "iconv.lst");
        if (list_lookup(path, r.key, value, sizeof value)) {
            join3(path, dir, "\\iconvTab\\", value);
            f = fopen(path, "rb");
        }
    }
    if (!f) return Found::None;
    TableDescriptor *d = static_cast<TableDescriptor *>(calloc(1, sizeof(TableDescriptor)));
    if (!d) {
        fclose(f);
        _crt_set_errno(ENOMEM);
        return Found::Stop;
    }
    // A short file or an unknown kind counts as not found, so later directories are still tried.
    bool ok = fread(&d->table, 1, kTableFileBytes, f) == kTableFileBytes &&
              (d->table.kind == 's' || d->table.kind == '2');
    fclose(f);
    if (!ok) {
        free(d);
        return Found::None;
    }
    if (r.modifier[0]) {
        free(d);
        _crt_set_errno(EINVAL);
        return Found::Stop;
    }
    // Filled in after the table is read, because the convert method is chosen from its contents.
    // The caller owns the block through this core, and _crt_table_close frees it.
    d->core = {{kConverterType, kLocaleMagic, kConverterVersion, sizeof(ConverterCore)},
               nullptr, _crt_table_convert_for(d->table), _crt_table_close, 0};
    *result = &d->core;
    return Found::Done;
}

// Writes one character for each one read, so dst needs strlen(src) + 1 bytes and offsets in the
// copy hold for the source too. The cast matters because toupper is undefined for most negative
// values.
void upper_copy(char *dst, const char *src) {
    for (; *src; ++src, ++dst) *dst = char(toupper(static_cast<unsigned char>(*src)));
    *dst = '\0';
}

}  // namespace

ConverterCore *_crt_iconv_open(const char *tocode, const char *fromcode) {
    if (!tocode || !fromcode) {
        _crt_set_errno(EINVAL);
        return kBadDescriptor;
    }
    int saved = _crt_local_data()->err;
    if (strlen(tocode) > kNameMax || strlen(fromcode) > kNameMax) {
        _crt_set_errno(EINVAL);
        return kBadDescriptor;
    }
    Request r;
    upper_copy(r.to, tocode);
    upper_copy(r.from, fromcode);
    char *at = strchr(r.to, '@');
    r.modifier = at ? tocode + (at - r.to) : "";
    char target[kNameMax + 1];
    size_t tlen = at ? size_t(at - r.to) : strlen(r.to);
    memcpy(target, r.to, tlen);
    target[tlen] = '\0';
    r.from_ucs = is_ucs2(r.from);
    r.to_ucs = is_ucs2(target);
    // From "ucs-2" to "zep-850@m", the file name becomes "UCS-2_ZEP-850", the list key
    // "UCS-2_ZEP-850@M" and the modifier "@m". An alias is replaced by "UCS-2" in the file name
    // only.
    strcpy(r.name, r.from_ucs ? "UCS-2" : r.from);
    strcat(r.name, "_");
    strcat(r.name, r.to_ucs ? "UCS-2" : target);
    strcpy(r.key, r.from);
    strcat(r.key, "_");
    strcat(r.key, r.to);

    DirList dl;
    search_dirs(&dl);
    ConverterCore *result = kBadDescriptor;
    bool stopped = false;
    // Measured with the longer of the two subdirectory names, so one check covers modules and
    // tables.
    size_t longest = strlen("\\iconvTab\\") + strlen(r.name);
    for (int i = 0; i < dl.count && !stopped; ++i) {
        if (strlen(dl.dirs[i]) + longest > kPathMax) {
            _crt_set_errno(ENAMETOOLONG);
            stopped = true;
            break;
        }
        Found f = try_dir(r, dl.dirs[i], &result);
        if (f == Found::Done) {
            _crt_set_errno(saved);
            return result;
        }
        if (f == Found::OpenFailed) return kBadDescriptor;  // no further search, no fallback
        if (f == Found::Stop) stopped = true;
    }
    if (!stopped) _crt_set_errno(EINVAL);
    // The built-in converter opens two halves that each have "UCS-2" on one side, so this
    // condition keeps them from recursing here again.
    if (!r.to_ucs && !r.from_ucs) {
        ConverterCore *cd = Universal_UCS_Conv.open(&Universal_UCS_Conv, r.to, r.from);
        if (cd != kBadDescriptor) _crt_set_errno(saved);
        return cd;
    }
    return kBadDescriptor;
}

// Hands over to the descriptor's own close method, which releases it; ucs_close uses this for both
// of its halves.
int _crt_iconv_close(ConverterCore *cd) {
    if (!cd || cd == kBadDescriptor) {
        _crt_set_errno(EBADF);
        return -1;
    }
    return cd->close(cd);
}
