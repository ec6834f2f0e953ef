// The Linux environment read and set at start-up without the C library's
// getenv and setenv: their string work and bookkeeping run through pages of
// the C library no program otherwise touches (see local_strings.cpp).  The
// variables stay where the C library keeps them (environ), so its own
// getenv and setenv, and children, see the same entries.
#include "host_internal.h"

#include <stdlib.h>

extern char **environ;

namespace {

// The entry's value when it is "name=...", else null.
const char *value_of(const char *entry, const char *name) {
    while (*name && *entry == *name) ++entry, ++name;
    return *name == 0 && *entry == '=' ? entry + 1 : nullptr;
}

char **g_vector;  // the vector env_set made, when environ is it

}  // namespace

namespace zh {

const char *env_value(const char *name) {
    for (char **e = environ; e && *e; ++e)
        if (const char *v = value_of(*e, name)) return v;
    return nullptr;
}

bool env_set(const char *name, const char *value) {
    size_t n = strlen(name), m = strlen(value);
    auto *entry = static_cast<char *>(malloc(n + m + 2));
    if (!entry) return false;
    memcpy(entry, name, n);
    entry[n] = '=';
    memcpy(entry + n + 1, value, m + 1);
    size_t count = 0;
    for (char **e = environ; e && *e; ++e, ++count)
        if (value_of(*e, name)) {
            *e = entry;  // the old text stays where it was, as with setenv
            return true;
        }
    auto *vector = static_cast<char **>(malloc((count + 2) * sizeof(char *)));
    if (!vector) {
        free(entry);
        return false;
    }
    for (size_t i = 0; i < count; ++i) vector[i] = environ[i];
    vector[count] = entry;
    vector[count + 1] = nullptr;
    free(environ == g_vector ? g_vector : nullptr);
    environ = g_vector = vector;
    return true;
}

}  // namespace zh
