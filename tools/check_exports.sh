#!/bin/sh
# check_exports.sh LIBRARY MAP
#
# Checks that a built libzepcrt.so exports exactly what its version script
# allows: every dynamic symbol the library defines must carry the version
# of the node whose global list names it: ZEPCRT_1 (the library's own
# interface) or ZEPCRT_C99 (the ISO C and POSIX functions beyond it, a
# node that depends on ZEPCRT_1).  The map itself must be well formed (one
# ZEPCRT_1 node with the "local: *;" catch-all, at most one ZEPCRT_C99
# node, no name twice).
# Prints one line per failure and ends with "N passed, N failed"; the exit
# code is 0 only when nothing failed.  READELF may name another readelf.

node=ZEPCRT_1
node2=ZEPCRT_C99
readelf=${READELF:-readelf}

if [ $# -ne 2 ]; then
    echo "usage: $0 LIBRARY MAP" >&2
    exit 2
fi
lib=$1
map=$2

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL $*"; }

tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT

# ---- the map: C and "#" comments removed, then the names of the node's
# global list one per line.  Problems with the script's shape are written
# as "!" lines.
if [ ! -r "$map" ]; then
    fail "map $map cannot be read"
    echo "$passed passed, $failed failed"
    exit 1
fi
awk -v node="$node" -v node2="$node2" '
    {
        line = $0; out = ""
        while (line != "") {
            if (incomment) {
                i = index(line, "*/")
                if (i == 0) { line = "" } else { line = substr(line, i + 2); incomment = 0 }
            } else {
                i = index(line, "/*")
                j = index(line, "#")
                if (j > 0 && (i == 0 || j < i)) { out = out substr(line, 1, j - 1); line = "" }
                else if (i == 0) { out = out line; line = "" }
                else { out = out substr(line, 1, i - 1) " "; line = substr(line, i + 2); incomment = 1 }
            }
        }
        text = text " " out
    }
    END {
        gsub(/[{};]/, " & ", text)
        gsub(/:/, ": ", text)
        n = split(text, tok, /[ \t]+/)
        state = "outside"; catchall = 0; cur = ""
        for (k = 1; k <= n; k++) {
            t = tok[k]
            if (t == "") continue
            if (state == "outside") {
                if (t == node || t == node2) { seen[t]++; cur = t; state = "open" }
                else if (t != ";") print "! unexpected text outside the nodes: " t
            } else if (state == "open") {
                if (t == "{") state = "node"; else print "! \"{\" expected after " cur
            } else if (state == "after") {
                if (t == ";") state = "outside"
                else if (cur == node2 && t == node) continue
                else print "! unexpected text after node " cur ": " t
            } else if (t == "global:") {
                state = "global"
            } else if (t == "local:") {
                state = "local"
            } else if (t == "}") {
                state = "after"
            } else if (t == ";") {
                continue
            } else if (state == "global") {
                if (t ~ /^[A-Za-z_][A-Za-z0-9_]*$/) print t, cur
                else print "! not a plain C name in the global list: " t
            } else if (state == "local") {
                if (t == "*" && cur == node) catchall = 1
                else print "! local name other than \"*\" in " cur ": " t
            } else {
                print "! name outside global: and local: " t
            }
        }
        if (seen[node] != 1) print "! the map defines node " node " " seen[node] + 0 " times"
        if (seen[node2] > 1) print "! the map defines node " node2 " " seen[node2] " times"
        if (!catchall) print "! no \"local: *;\" in node " node
        if (incomment) print "! unterminated comment"
    }' "$map" >"$tmp/parsed"

grep -v '^!' "$tmp/parsed" | sort >"$tmp/listed_nodes"
cut -d' ' -f1 "$tmp/listed_nodes" | sort >"$tmp/listed"
if grep '^!' "$tmp/parsed" >"$tmp/problems"; then
    while IFS= read -r p; do fail "map: ${p#! }"; done <"$tmp/problems"
else
    pass
fi
if [ -s "$tmp/listed" ]; then pass; else fail "map: no exported names"; fi
uniq -d "$tmp/listed" >"$tmp/twice"
if [ -s "$tmp/twice" ]; then
    while IFS= read -r n; do fail "map: $n listed twice"; done <"$tmp/twice"
else
    pass
fi
sort -u "$tmp/listed" -o "$tmp/listed"

# ---- the library: every defined dynamic symbol as "name version", with
# "-" for an unversioned one.  The version node's own marker (an absolute
# symbol named after the node) is taken apart.
if ! "$readelf" --dyn-syms -W "$lib" >"$tmp/dynsym" 2>"$tmp/err"; then
    fail "$readelf cannot read $lib: $(cat "$tmp/err")"
    echo "$passed passed, $failed failed"
    exit 1
fi
awk -v node="$node" -v node2="$node2" '
    $1 ~ /^[0-9]+:$/ && NF >= 8 && $7 != "UND" && $5 != "LOCAL" {
        name = $8; ver = "-"
        if ((i = index(name, "@@")) > 0) { ver = substr(name, i + 2); name = substr(name, 1, i - 1) }
        else if ((i = index(name, "@")) > 0) { ver = "hidden:" substr(name, i + 1); name = substr(name, 1, i - 1) }
        if ($7 == "ABS" && (name == node || name == node2) && ver == "-") { print "@node"; next }
        print name, ver
    }' "$tmp/dynsym" >"$tmp/defined"

if grep -qx '@node' "$tmp/defined"; then pass; else fail "$lib defines no version $node"; fi
grep -vx '@node' "$tmp/defined" >"$tmp/symbols"
if [ -s "$tmp/symbols" ]; then pass; else fail "$lib defines no dynamic symbols"; fi

while read -r name ver; do
    want=$(awk -v n="$name" '$1 == n { print $2; exit }' "$tmp/listed_nodes")
    if [ -z "$want" ]; then
        fail "$name: exported but not listed in $map"
    elif [ "$ver" != "$want" ]; then
        fail "$name: version $ver, expected $want"
    else
        pass
    fi
done <"$tmp/symbols"

# A listed name defined with C++ linkage is mangled, so it is silently not
# exported: look for functions whose demangled name is a listed C name.
if command -v nm >/dev/null 2>&1; then
    nm -C --defined-only "$lib" 2>/dev/null |
        sed -n 's/^[0-9a-f]* [tTwW] \([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' | sort -u >"$tmp/mangled"
    while read -r name; do
        if grep -qxF -- "$name" "$tmp/listed"; then
            fail "$name: listed in $map but defined with C++ linkage (not exported)"
        fi
    done <"$tmp/mangled"
    pass
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
