#!/bin/sh
# The data compilers refuse malformed sources with "file:line: error:"
# messages and a failure status, and write nothing usable.
#   tools_errors.sh BINDIR WORKDIR
bin=$1
work=$2/tools_errors
rm -rf "$work"; mkdir -p "$work"; cd "$work" || exit 1
passed=0; failed=0
expect() {  # expect NAME PATTERN command...
  name=$1; pattern=$2; shift 2
  if "$@" >out.txt 2>err.txt; then
    echo "FAIL $name: succeeded"; failed=$((failed + 1))
  elif grep -Eq -- "$pattern" err.txt; then
    passed=$((passed + 1))
  else
    echo "FAIL $name: message was: $(cat err.txt)"; failed=$((failed + 1))
  fi
}
printf '<code_set_name> T\n<escape_char> /\n<mb_cur_max> 1\nCHARMAP\n<U0041> /x41 A\n<U0042> /q42 B\nEND CHARMAP\n' > bad.cm
printf '<code_set_name> T\n<escape_char> /\nCHARMAP\n<U0041> /x41 A\n<U0061> /x61 a\nEND CHARMAP\n' > good.cm
printf 'comment_char %%\nescape_char /\nLC_TIME\nabday "So";;"Mo"\nEND LC_TIME\n' > badvalue.src
printf 'comment_char %%\nescape_char /\nLC_TIME\nabday "So\nEND LC_TIME\n' > unterminated.src
printf 'comment_char %%\nescape_char /\nLC_COLLATE\ncopy "no-such-source"\nEND LC_COLLATE\n' > nocopy.src
printf 'comment_char %%\nescape_char /\nLC_CTYPE\nupper <U0041>..\nEND LC_CTYPE\n' > range.src
printf 'comment_char %%\nescape_char /\nLC_COLLATE\nreorder-after <NOSUCH>\nEND LC_COLLATE\n' > reorder.src
expect charmap-bytes 'bad.cm:6: error' "$bin/localec" -i badvalue.src -f bad.cm -o out.c
expect empty-value 'badvalue.src:4: error' "$bin/localec" -i badvalue.src -f good.cm -o out.c
expect unterminated 'unterminated.src:4: error: unterminated string' "$bin/localec" -i unterminated.src -f good.cm -o out.c
expect copy 'nocopy.src:4: error: cannot find' "$bin/localec" -i nocopy.src -f good.cm -o out.c
expect range 'range.src:4: error: range without an end' "$bin/localec" -i range.src -f good.cm -o out.c
expect reorder 'reorder.src:4: error: reorder-after unknown' "$bin/localec" -i reorder.src -f good.cm -o out.c
printf '$set 0\n1 x\n' > set0.msg
printf '$set 1\nx text\n' > nonum.msg
printf '$quote "\n$set 1\n1 "open\n' > quote.msg
printf '$frob 1\n' > directive.msg
printf '$set 1\n70000 big\n' > big.msg
expect catc-set 'set0.msg:1: error' "$bin/catc" -o o.cat set0.msg
expect catc-number 'nonum.msg:2: error' "$bin/catc" -o o.cat nonum.msg
expect catc-quote 'quote.msg:3: error: unterminated' "$bin/catc" -o o.cat quote.msg
expect catc-directive 'directive.msg:1: error: unknown directive' "$bin/catc" -o o.cat directive.msg
expect catc-big 'big.msg:2: error' "$bin/catc" -o o.cat big.msg
expect convgen-bytes 'bad.cm:6: error' "$bin/convgen" -m bad.cm -o conv.c
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
