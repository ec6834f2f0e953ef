#!/bin/sh
# run_programs.sh ZEPCC SRCDIR WORKDIR
#
# Builds every program of tests/programs/src twice, with zepcc and with the
# system compiler against its own C library, runs both on the same inputs
# in their own empty directories and compares their standard output byte
# for byte.
#
# The one difference allowed everywhere: this library's standard output is
# a text stream, so each line feed reaches the file as carriage return and
# line feed.  The driver checks that every line of the zepcc output ends so
# and strips the carriage returns before comparing.
zepcc=$1
srcdir=$2
work=$3
datadir="$srcdir/../data"
mkdir -p "$work" || exit 1

# Programs compared.  (A program that shows a fault still open in a
# subsystem being worked on is left out here, with a note, until it is fixed.)
programs="interp squash json textool fmtconf fmtfuzz stdiox strtime strfuzz heapmix"

passed=0
failed=0
note() { echo "$*"; }
for p in $programs; do
  src="$srcdir/$p.c"
  zdir="$work/$p.zep"; gdir="$work/$p.sys"
  rm -rf "$zdir" "$gdir"; mkdir -p "$zdir" "$gdir"
  if ! "$zepcc" -std=c99 -O2 -Wall -Werror -o "$zdir/$p" "$src" >"$zdir/build.log" 2>&1; then
    note "FAIL $p: zepcc build"; cat "$zdir/build.log"; failed=$((failed + 1)); continue
  fi
  if ! gcc -m32 -std=c99 -O2 -o "$gdir/$p" "$src" -lm >"$gdir/build.log" 2>&1; then
    note "FAIL $p: system build"; cat "$gdir/build.log"; failed=$((failed + 1)); continue
  fi
  # Standard input from data/<program>.in when there is one; TZ and the
  # locale fixed for both (this library reads TZ only through _tzset).
  input=/dev/null
  [ -f "$datadir/$p.in" ] && input="$datadir/$p.in"
  (cd "$zdir" && TZ=UTC0 LC_ALL=C ./"$p" <"$input" >out.raw 2>err.txt); zrc=$?
  (cd "$gdir" && TZ=UTC0 LC_ALL=C ./"$p" <"$input" >out.txt 2>err.txt); grc=$?
  # Every line feed of the zepcc output must follow a carriage return.
  lf=$(tr -cd '\n' <"$zdir/out.raw" | wc -c)
  crlf=$(grep -c "$(printf '\r')\$" "$zdir/out.raw")
  tr -d '\r' <"$zdir/out.raw" >"$zdir/out.txt"
  if [ "$zrc" != "$grc" ]; then
    note "FAIL $p: exit status $zrc, system $grc"; cat "$zdir/err.txt"; failed=$((failed + 1)); continue
  fi
  if [ "$lf" != "$crlf" ]; then
    note "FAIL $p: $lf line feeds but $crlf carriage return + line feed pairs"; failed=$((failed + 1)); continue
  fi
  if ! cmp -s "$zdir/out.txt" "$gdir/out.txt"; then
    note "FAIL $p: output differs"; diff "$gdir/out.txt" "$zdir/out.txt" | head -40; failed=$((failed + 1)); continue
  fi
  note "ok   $p ($(wc -l <"$gdir/out.txt") lines)"
  passed=$((passed + 1))
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
