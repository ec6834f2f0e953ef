#!/bin/sh
# make_link_stub.sh LIBRARY OUT.S
#
# Writes the assembly of a link-time stand-in for a shared library: the same
# exported functions, data and thread-local items (each defined with its size),
# and no dependencies of its own.  Programs link against the stand-in and run
# against the real library, so the linker never looks through the host
# library's own dependencies, and a function that the runtime lacks is
# reported as an undefined reference rather than found in the system C library.
readelf=${READELF:-readelf}
lib=$1
out=$2
[ -r "$lib" ] && [ -n "$out" ] || { echo "usage: $0 LIBRARY OUT.S" >&2; exit 2; }
"$readelf" --dyn-syms -W "$lib" | awk '
    NR > 3 && $7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") {
        name = $8; sub(/@.*/, "", name)
        if (name == "") next
        size = $3 + 0; if (size == 0) size = 1
        bind = ($5 == "WEAK") ? ".weak" : ".globl"
        if ($4 == "FUNC" || $4 == "IFUNC") {
            printf "\t.text\n\t%s %s\n\t.type %s, @function\n%s:\n\tret\n\t.size %s, .-%s\n", bind, name, name, name, name, name
        } else if ($4 == "OBJECT") {
            printf "\t.data\n\t.balign 4\n\t%s %s\n\t.type %s, @object\n\t.size %s, %d\n%s:\n\t.zero %d\n", bind, name, name, name, size, name, size
        } else if ($4 == "TLS") {
            printf "\t.section .tbss,\"awT\",@nobits\n\t.balign 4\n\t%s %s\n\t.type %s, @tls_object\n\t.size %s, %d\n%s:\n\t.zero %d\n", bind, name, name, name, size, name, size
        }
    }
    END { print "\t.section .note.GNU-stack,\"\",@progbits" }
' > "$out"
