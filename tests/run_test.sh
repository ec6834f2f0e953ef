#!/bin/sh
# run_test.sh PROGRAM EXIT STDERR_RE STDOUT_RE [VAR=value ...] -- [ARGS ...]
# Runs a test program that ends the process itself and checks its exit code
# and what it wrote.  Prints "1 passed, 0 failed" or the reason and
# "0 passed, 1 failed".
prog=$1; want_exit=$2; err_re=$3; out_re=$4
shift 4
# Rewrite "VAR=value ... -- ARGS" as "VAR=value ... PROGRAM ARGS" for env, so
# that values keep their blanks and tabs.
seen=""
for a; do
  shift
  if [ -z "$seen" ] && [ "$a" = "--" ]; then seen=1; set -- "$@" "$prog"; else set -- "$@" "$a"; fi
done
[ -n "$seen" ] || set -- "$@" "$prog"
out=$(mktemp); err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
env "$@" >"$out" 2>"$err" </dev/null
code=$?
fail=""
[ "$code" = "$want_exit" ] || fail="exit code $code, expected $want_exit"
if [ -z "$fail" ] && [ -n "$err_re" ] && ! grep -Eq -- "$err_re" "$err"; then fail="standard error does not match /$err_re/"; fi
if [ -z "$fail" ] && [ -n "$out_re" ] && ! grep -Eq -- "$out_re" "$out"; then fail="standard output does not match /$out_re/"; fi
if [ -n "$fail" ]; then
  echo "FAIL $prog $*: $fail"
  echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "1 passed, 0 failed"
