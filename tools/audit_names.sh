#!/bin/sh
# audit_names.sh - compile and link a small program for every name of
# tools/audit_names.txt with zepcc -std=c99 -Wall -Werror, and list the
# names that fail.
#
#   tools/audit_names.sh [-z ZEPCC] [-j JOBS] [-f FLAGS] [GROUP...]
#
# FLAGS replaces the compiler options (default: -std=c99 -Wall -Werror).
# GROUP is c99, posix, c11 or later (default: c99 posix later).  The last line is
# "N passed, N failed"; the exit status is 1 when a name failed.
set -f
here=$(cd "$(dirname "$0")" && pwd)
zepcc="$here/../build/bin/zepcc"
jobs=$(nproc 2>/dev/null || echo 2)
flags="-std=c99 -Wall -Werror"
while [ $# -gt 0 ]; do
  case "$1" in
    -z) zepcc=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    -f) flags=$2; shift 2 ;;
    *) break ;;
  esac
done
groups="${*:-c99 posix later}"
work=$(mktemp -d "${TMPDIR:-/tmp}/audit_names.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# One source per selected line: case_N.c, its description in case_N.txt.
n=0
while IFS= read -r line; do
  case "$line" in ''|'#'*) continue ;; esac
  set -- $line
  header=$1 group=${2#[} kind=$3
  group=${group%]}
  shift 3
  text=$*
  case " $groups " in *" $group "*) ;; *) continue ;; esac
  n=$((n + 1))
  case "$kind" in
    f) body="__typeof__(&$text) volatile p = &$text; (void)p;" ;;
    m) body="
#ifndef $text
#error $text is not defined
#endif
" ;;
    t) body="$text *volatile p = 0; (void)p;" ;;
    e) body="$text;" ;;
    *) echo "audit_names: bad kind '$kind' in: $line" >&2; exit 2 ;;
  esac
  printf '#include <%s>\nint main(void)\n{\n%s\nreturn 0;\n}\n' "$header" "$body" > "$work/case_$n.c"
  printf '%s %s %s' "$header" "$kind" "$text" > "$work/case_$n.txt"
done < "$here/audit_names.txt"

# Compile them in parallel; a failure leaves case_N.fail with the diagnostics.
seq 1 $n | xargs -P "$jobs" -I{} sh -c \
  '"$1" $4 -o "$2/case_$3" "$2/case_$3.c" > "$2/case_$3.log" 2>&1 || mv "$2/case_$3.log" "$2/case_$3.fail"' \
  sh "$zepcc" "$work" {} "$flags"

failed=0
i=1
while [ $i -le $n ]; do
  if [ -f "$work/case_$i.fail" ]; then
    failed=$((failed + 1))
    why=$(grep -m1 -E 'error|undefined' "$work/case_$i.fail" | sed 's/^[^:]*:[0-9:]* *//')
    echo "MISSING $(cat "$work/case_$i.txt")  -- $why"
  fi
  i=$((i + 1))
done
echo "$((n - failed)) passed, $failed failed"
[ $failed = 0 ]
