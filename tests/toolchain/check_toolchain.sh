#!/bin/sh
# check_toolchain.sh ZEPCC BUILD_DIR SOURCE_DIR
#
# Drives zepcc as a user's build would: gcc's options, the compiler's own
# freestanding headers, undefined names, modules, make, a CMake toolchain
# file, and an installed tree that has been moved.  Ends with
# "N passed, N failed"; exit code 0 only when nothing failed.
zepcc=$(readlink -f "$1")
build=$(readlink -f "$2")
src=$(readlink -f "$3")
passed=0
failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL $*"; }
check() { name=$1; shift; if "$@" >"$tmp/out" 2>&1; then ok; else bad "$name"; sed 's/^/    /' "$tmp/out" | head -20; fi; }

tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

# ---- identification
check version sh -c "'$zepcc' --version | grep -q '^zepcc (zepcrt '"
check verbose-alone sh -c "'$zepcc' -v 2>&1 | grep -q 'gcc version'"

# ---- the compiler's freestanding headers come after the library's own
cat > c99.c <<'C'
#include <stdbool.h>
#include <stdalign.h>
#include <stdnoreturn.h>
#include <iso646.h>
#include <stdint.h>
#include <stddef.h>
#include <limits.h>
#include <string.h>
static alignas(16) char buffer[32];
int main(void)
{
    bool yes = true;
    uint32_t n = UINT32_MAX;
    if (not yes or n != 4294967295u or ((uintptr_t)buffer & 15) != 0) return 1;
    return (int)strlen("zep") - 3 + (CHAR_MAX == 255 ? 0 : 1);
}
C
check c99-headers "$zepcc" -std=c99 -Wall -Werror -o c99 c99.c
check c99-runs ./c99

# ---- a name the library lacks (glibc has it) is the program's undefined reference
cat > missing.c <<'C'
int inotify_init1(int flags);
int main(void) { return inotify_init1(0); }
C
"$zepcc" -o missing missing.c >missing.log 2>&1
if grep -q "undefined reference to .inotify_init1" missing.log && ! grep -q -e GLIBC -e "DSO missing" missing.log; then ok; else bad "undefined-reference"; cat missing.log; fi

# ---- options that glibc programs pass: -lm -pthread -c -S -E -MM, objects, archives
cat > part.c <<'C'
int part(int x) { return x * 2; }
C
cat > whole.c <<'C'
#include "part.h"
int main(void) { return part(21) - 42; }
C
echo 'int part(int x);' > part.h
check compile-only "$zepcc" -O2 -g -Wall -c part.c whole.c
check link-objects "$zepcc" -pthread -o whole whole.o part.o -lm -lpthread
check objects-run ./whole
check assembly sh -c "'$zepcc' -S -o part.s part.c && grep -q 'part' part.s"
check preprocess sh -c "'$zepcc' -E -DZEPV=77 whole.c | grep -q 'part(21)'"
# a language given with -x (configure scripts compile from standard input)
check x-language-stdin sh -c "printf 'int main(void) { return 0; }\\n' | '$zepcc' -x c - -o fromstdin && ./fromstdin"
check x-language-file sh -c "cp part.c part.txt && '$zepcc' -x c part.txt -x none whole.o -o xwhole && ./xwhole"
check x-language-shared sh -c "'$zepcc' -shared -x c part.txt -o xpart.dll"
check depend sh -c "'$zepcc' -MM whole.c | grep -q 'part.h'"
check archive sh -c "ar rcs libpart.a part.o && '$zepcc' -o whole2 whole.c -L. -lpart && ./whole2"

# ---- a module: -shared, no glibc among its dependencies
check shared "$zepcc" -shared -fPIC -o libpart.so part.c
if readelf -d libpart.so | grep NEEDED | grep -q -e libc.so -e libm.so; then bad "shared-deps"; else ok; fi
check shared-link sh -c "'$zepcc' -o whole3 whole.c -L. -lpart -Wl,-rpath,'$tmp' && ./whole3"

# ---- CC=zepcc make
if command -v make >/dev/null 2>&1; then
    printf 'whole4: whole.c part.c part.h\n\t$(CC) $(CFLAGS) -o $@ whole.c part.c $(LDLIBS)\n' > Makefile
    check make sh -c "make -s CC='$zepcc' CFLAGS='-O2 -Wall' LDLIBS=-lm && ./whole4"
else
    bad "make is not installed"
fi

# ---- the CMake toolchain file
mkdir proj
cp whole.c part.c part.h proj/
cat > proj/CMakeLists.txt <<'C'
cmake_minimum_required(VERSION 3.13)
project(proj C)
add_library(part STATIC part.c)
add_executable(whole whole.c)
target_link_libraries(whole part m)
C
check cmake-configure env ZEPCC="$zepcc" cmake -S proj -B proj/build -DCMAKE_TOOLCHAIN_FILE="$src/cmake/zepcc-toolchain.cmake"
check cmake-build cmake --build proj/build
check cmake-runs proj/build/whole

# ---- an installed tree, moved after installation
check install cmake --install "$build" --prefix "$tmp/prefix"
mv "$tmp/prefix" "$tmp/moved"
if grep -q "$build" "$tmp/moved/bin/zepcc"; then bad "installed zepcc names the build tree"; else ok; fi
cat > hello.c <<'C'
#include <stdlib.h>
#include <string.h>
int main(void) { char *p = malloc(8); strcpy(p, "moved"); int r = strcmp(p, "moved"); free(p); return r; }
C
check moved-compile "$tmp/moved/bin/zepcc" -O2 -o hello hello.c
check moved-runs ./hello
if readelf -d hello | grep -q "$build"; then bad "program built by the moved tree names the build tree"; else ok; fi
check moved-toolchain-file test -f "$tmp/moved/lib/cmake/zepcrt/zepcc-toolchain.cmake"

echo "$passed passed, $failed failed"
[ $failed = 0 ]
