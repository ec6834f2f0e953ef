/* leak.c - a program built for memory debugging: it leaks two blocks,
 * lists what is still allocated, then writes past the end of a block.
 *
 *   ./zep run examples/leak.c
 *
 * With __DEBUG_ALLOC__ defined before <stdlib.h>, every malloc, calloc,
 * realloc and free of this file calls the debugging forms with its file
 * and line.  The dump lists each block still allocated:
 *
 *   Block at 0x........, size 0x0000000C (12 bytes).
 *   Allocated at line 25 of file examples/leak.c.
 *   Contents: 6E616D65 3D6C6561 6B790000             [name=leaky..    ]
 *
 * and the write past the end is found by the next debugging call, which
 * names the damaged guard word, the block's origin, the last call that
 * found the heap intact and the call that found the damage, then ends the
 * process (exit code 3). */
#define __DEBUG_ALLOC__
#include <stdlib.h>
#include <string.h>

int main(void) {
    char *kept = malloc(16);
    strcpy(kept, "kept");
    char *name = malloc(12);
    memcpy(name, "name=leaky\0", 12);
    char *scratch = calloc(4, 8);
    free(scratch);
    (void)kept;
    (void)name;

    _dump_allocated(-1);        /* both blocks, every byte */
    _dump_allocated_delta(4);   /* nothing new since the last dump */

    char *small = malloc(5);
    memcpy(small, "12345", 5);
    small[5] = '!';             /* one byte too far: the guard word */
    char *next = malloc(1);     /* this call finds the damage */
    free(next);
    return 0;
}
