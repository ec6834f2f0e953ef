#!/bin/sh
# grep_compare.sh [build-dir] - examples/grep.c (built with zepcc) against
# the system's grep on a 100 MiB text of 80-byte lines, for a literal and
# for a class pattern.  Prints: case, our ms, system grep ms, ratio.
# Both run in the C locale with output to a file (grep stops at the first
# match when it writes to /dev/null); the best of 3 runs.
set -e
export LC_ALL=C
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
prog=$build/examples/grep
text=${TMPDIR:-/tmp}/zep-grep-100m.txt
mkdir -p "$build/examples"
"$build/bin/zepcc" -O2 -o "$prog" "$here/examples/grep.c"
if [ ! -f "$text" ]; then
  # Deterministic words; one line in 1000 carries "needle" and digits.
  awk 'BEGIN { srand(7); w = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor";
               n = split(w, word, " ");
               for (i = 0; i < 1310720; ++i) {
                 line = "";
                 while (length(line) < 72) line = line word[int(rand() * n) + 1] " ";
                 if (i % 1000 == 0) line = "needle 42 " line;
                 printf "%-79.79s\n", line } }' > "$text"
fi
best() {
  b=""
  for _ in 1 2 3; do
    t0=$(date +%s%N); "$@" > "$text.out" || true; t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$b" ] || [ "$ms" -lt "$b" ]; then b=$ms; fi
  done
  echo "$b"
}
printf '%-24s %10s %10s %8s\n' case zepcrt_ms grep_ms ratio
for c in "literal:needle" "class:[0-9][0-9]*"; do
  name=${c%%:*}; pat=${c#*:}
  ours=$(best "$prog" "$pat" "$text")
  theirs=$(best grep "$pat" "$text")
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  printf '%-24s %10s %10s %8s\n' "grep/$name" "$ours" "$theirs" "$ratio"
done
rm -f "$text.out"
