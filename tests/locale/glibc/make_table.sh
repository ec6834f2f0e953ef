#!/bin/sh
# make_table.sh - make glibc_table.h once, with glibc: compiles each locale
# of the default set with glibc's localedef in the same code set as the
# library's generated module, and records what glibc answers (probe.c).
#   sh tests/locale/glibc/make_table.sh   (from the source tree's top)
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -m32 -O1 -o "$work/probe" "$here/probe.c"
out="$here/../glibc_table.h"
{
  echo "/* glibc_table.h - made by glibc/make_table.sh with glibc's localedef and"
  echo " * C library; do not edit.  One entry per generated locale. */"
  echo "static const GlibcLocale glibc_locales[] = {"
  for entry in "en_US IBM850" "de_DE IBM850" "fr_FR IBM850" "es_ES IBM850" "it_IT IBM850" \
               "pt_BR IBM850" "sv_SE IBM850" "ru_RU IBM866" "ja_JP SHIFT_JIS" "zh_CN GBK" "ko_KR CP949"; do
    set -- $entry
    if localedef -i "$1" -f "$2" -c "$work/$1.$2" >/dev/null 2>&1 || [ -d "$work/$1.$2" ]; then
      LOCPATH="$work" "$work/probe" "$1" "$1.$2" "$2" < "$here/words.txt" || echo "probe: $1.$2 failed" >&2
    else
      echo "localedef: $1.$2 failed" >&2
    fi
  done
  echo "};"
} > "$out"
echo "wrote $out"
