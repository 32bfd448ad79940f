#!/usr/bin/env bash
# Builds the image libraries of the Windows build for one mingw-w64 target, static, from
# Debian's own source packages (apt-get source), into a prefix that the toolchain file finds:
#   scripts/mingw-deps.sh TRIPLET [PREFIX]
#   scripts/mingw-deps.sh --sources     only fetch and unpack the sources (for the fuzz build)
# TRIPLET is i686-w64-mingw32 or x86_64-w64-mingw32; PREFIX defaults to
# build/mingw-deps/TRIPLET. zlib is Debian's libz-mingw-w64-dev (in the toolchain's own
# folders); libpng1.6, libjpeg-turbo, giflib and libdeflate are built here. Sources are kept
# unpacked in build/mingw-deps/sources, where the fuzz preset also compiles them.
#
# A prefix whose recorded source versions (and this script's own checksum) match what apt
# offers now is kept as it is. Adds a deb-src entry for the system's Debian suites when the
# machine has none (apt-get update once then). Needs root for that, the compilers and
# dpkg-dev (scripts/setup.sh).
# Exit codes: 0 built or already up to date, 1 a step failed, 2 bad arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
}

case "${1:-}" in
  -h | --help)
    usage
    exit 0
    ;;
  i686-w64-mingw32 | x86_64-w64-mingw32 | --sources) ;;
  *)
    usage >&2
    echo "mingw-deps: TRIPLET must be i686-w64-mingw32 or x86_64-w64-mingw32" >&2
    exit 2
    ;;
esac
triplet=$1
prefix=$(realpath -m "${2:-build/mingw-deps/$triplet}")
sources_dir=$(realpath -m build/mingw-deps/sources)
packages=(libpng1.6 libjpeg-turbo giflib libdeflate)
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

say() { echo "mingw-deps: $*" >&2; }
fail() {
  echo "mingw-deps: error: $*" >&2
  exit 1
}

cc="$triplet-gcc-posix"
command -v dpkg-source >/dev/null || fail "dpkg-source is missing (dpkg-dev; scripts/setup.sh)"
if [ "$triplet" != --sources ]; then
  command -v "$cc" >/dev/null || fail "$cc is missing (scripts/setup.sh installs it)"
  [ -f "/usr/$triplet/lib/libz.a" ] || fail "/usr/$triplet/lib/libz.a is missing (libz-mingw-w64-dev)"
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Source entries for the suites the machine installs from, when it has none.
has_deb_src() {
  grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    grep -qsE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}

add_deb_src() {
  local list=/etc/apt/sources.list.d/trip-deb-src.sources
  say "adding source entries ($list) and updating apt's lists"
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$list" ] && sed -E 's/^Types:.*/Types: deb-src/' "$f" && echo
    done
  } > /tmp/trip-deb-src.$$
  if [ ! -s /tmp/trip-deb-src.$$ ] && [ -f /etc/apt/sources.list ]; then
    list=/etc/apt/sources.list.d/trip-deb-src.list
    sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > /tmp/trip-deb-src.$$
  fi
  [ -s /tmp/trip-deb-src.$$ ] || fail "no apt sources found to derive source entries from"
  as_root install -m 644 /tmp/trip-deb-src.$$ "$list"
  rm -f /tmp/trip-deb-src.$$
  as_root apt-get update -q >/dev/null
}

source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}

has_deb_src || add_deb_src
# As root, apt fetches into a folder its own user cannot write to; say so instead of warning.
apt_opts=()
[ "$(id -u)" -eq 0 ] && apt_opts=(-o APT::Sandbox::User=root)
wanted="script $(sha256sum "$0" | cut -c1-16)"$'\n'
for p in "${packages[@]}"; do
  v=$(source_version "$p")
  [ -n "$v" ] || fail "apt knows no source package $p"
  wanted+="$p $v"$'\n'
done
if [ "$triplet" != --sources ] && [ -f "$prefix/versions.txt" ] &&
  [ "$(cat "$prefix/versions.txt")"$'\n' = "$wanted" ]; then
  say "$prefix is up to date"
  exit 0
fi

start=$(date +%s)
mkdir -p "$sources_dir"
work=$(mktemp -d "${TMPDIR:-/tmp}/trip-mingw-deps-XXXXXX")
chmod 755 "$work"  # apt-get source fetches as the _apt user where it can
trap 'rm -rf "$work"' EXIT

# Unpacked source of PACKAGE at VERSION, fetched once into the sources folder.
unpacked() {
  local p=$1 v=$2 dir="$sources_dir/$1-${2#*:}"  # no epoch in the folder name
  if [ ! -d "$dir" ]; then
    say "fetching the source of $p $v"
    (cd "$work" && apt-get source -q "${apt_opts[@]}" --only-source "$p=$v" >/dev/null) ||
      fail "apt-get source $p=$v failed"
    local found
    found=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "*-[0-9]*" | head -1)
    [ -n "$found" ] || fail "apt-get source $p gave no folder"
    mv "$found" "$dir"
    rm -rf "${work:?}"/*
  fi
  echo "$dir"
}

version_of() { sed -n "s/^$1 //p" <<<"$wanted"; }

if [ "$triplet" = --sources ]; then
  for p in "${packages[@]}"; do unpacked "$p" "$(version_of "$p")" >/dev/null; done
  say "sources in $sources_dir"
  exit 0
fi
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"

# Compiles the given C files of SRC into PREFIX/lib/NAME.a.
static_lib() {
  local name=$1 src=$2
  shift 2
  local objs=() f obj
  mkdir -p "$work/$name"
  for f in "$@"; do
    obj="$work/$name/${f//\//_}.o"  # lib/x86/x.c and lib/arm/x.c are two objects
    "$cc" -O2 -I"$src" -I"$prefix/include" -c "$src/$f" -o "$obj"
    objs+=("$obj")
  done
  "$triplet-ar" rcs "$prefix/lib/$name.a" "${objs[@]}"
}

build_libdeflate() {
  local src
  src=$(unpacked libdeflate "$(version_of libdeflate)")
  say "building libdeflate"
  (cd "$src" && static_lib libdeflate "$src" lib/*.c lib/x86/*.c lib/arm/*.c)
  cp "$src/libdeflate.h" "$prefix/include/"
}

build_giflib() {
  local src
  src=$(unpacked giflib "$(version_of giflib)")
  say "building giflib"
  (cd "$src" && static_lib libgif "$src" dgif_lib.c egif_lib.c gifalloc.c gif_err.c \
    gif_hash.c openbsd-reallocarray.c)
  cp "$src/gif_lib.h" "$prefix/include/"
}

# CMake cross configuration for a library with a CMake build.
cmake_cross() {
  local log="$prefix/logs/$(basename "$2").log"
  mkdir -p "$prefix/logs"
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_SYSTEM_PROCESSOR="${triplet%%-*}" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_RC_COMPILER="$triplet-windres" \
    -DCMAKE_FIND_ROOT_PATH="/usr/$triplet;$prefix" -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${@:3}" >"$log" 2>&1 ||
    fail "configuring $(basename "$1") failed (see $log)"
  cmake --build "$2" -j "$jobs" >>"$log" 2>&1 || fail "building $(basename "$1") failed (see $log)"
  cmake --install "$2" --prefix "$prefix" >>"$log" 2>&1 ||
    fail "installing $(basename "$1") failed (see $log)"
}

build_libjpeg_turbo() {
  local src
  src=$(unpacked libjpeg-turbo "$(version_of libjpeg-turbo)")
  say "building libjpeg-turbo"
  cmake_cross "$src" "$work/jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include"
}

build_libpng() {
  local src
  src=$(unpacked libpng1.6 "$(version_of libpng1.6)")
  say "building libpng"
  cmake_cross "$src" "$work/png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON \
    -DZLIB_LIBRARY="/usr/$triplet/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$triplet/include" \
    -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
}

build_libdeflate
build_giflib
build_libjpeg_turbo
build_libpng
printf '%s' "$wanted" > "$prefix/versions.txt"
say "built into $prefix in $(($(date +%s) - start)) s"
