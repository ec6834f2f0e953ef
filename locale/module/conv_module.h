/* conv_module.h - the method record of a code-set converter module, for
 * converters written in C (the output of the converter generator).
 *
 * A converter module exports "instantiate" (no arguments), which returns
 * its ConvCore (magic 0x4C43, type 10).  The core's open allocates the
 * descriptor, a record that begins with a copy of the core; convert sets
 * the descriptor's error field. */
#ifndef CONV_MODULE_H
#define CONV_MODULE_H
#include <stddef.h>
#include <stdint.h>

typedef struct ConvCore ConvCore;
struct ConvCore {
    uint16_t type_id, magic;
    uint32_t version, size;
    ConvCore *(*open)(ConvCore *core, const char *to, const char *from);
    size_t (*convert)(ConvCore *cd, char **in, size_t *inleft, char **out, size_t *outleft);
    int (*close)(ConvCore *cd);
    int error;
};
_Static_assert(sizeof(ConvCore) == 28, "core");

#define CONV_ERR_INVALID 52     /* a byte sequence or character without a mapping */
#define CONV_ERR_FULL 53        /* no room left in the output */
#define CONV_ERR_INCOMPLETE 36  /* the input ends inside a character */
#define CONV_ERR_NOMEM 13
#define CONV_ERR_NAME 36

#define CONV_EXPORT __attribute__((visibility("default")))
#endif
