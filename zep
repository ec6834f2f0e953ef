#!/bin/sh
# zep - set up, build, run an example, or run the tests.
#
#   ./zep run examples/hello.c [args]   build, compile the example with zepcc, run it
#   ./zep test                          build, then run the whole test suite
#   ./zep build                         set up and build only
#   ./zep bench                         build, then run the side-by-side benchmarks
set -e
here=$(cd "$(dirname "$0")" && pwd)
build="${ZEP_BUILD_DIR:-$here/build}"

# Debian packages the build needs; installed when missing.
need_packages() {
  missing=""
  for p in g++-multilib gcc-multilib cmake ninja-build make locales; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    echo "zep: installing$missing" >&2
    SUDO=""
    [ "$(id -u)" = 0 ] || SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing >&2
  fi
}

do_build() {
  need_packages
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)"
}

cmd="${1:-}"
[ $# -gt 0 ] && shift
case "$cmd" in
  build) do_build ;;
  run)
    [ $# -ge 1 ] || { echo "usage: ./zep run FILE.c [args]" >&2; exit 2; }
    src=$1; shift
    do_build >/dev/null
    out="$build/examples/$(basename "$src" .c)"
    mkdir -p "$build/examples"
    "$build/bin/zepcc" -O2 -I"$here/host/include" -o "$out" "$src"
    set +e
    "$out" "$@"
    rc=$?
    echo "(exit code $rc)" >&2
    exit $rc ;;
  test)
    do_build
    cd "$build"
    ctest --output-on-failure -j "$(nproc)" --timeout 300 ;;
  bench)
    do_build
    "$build/bench/run_bench" "$@" ;;
  *)
    echo "usage: ./zep run FILE.c | ./zep test | ./zep build | ./zep bench" >&2
    exit 2 ;;
esac
