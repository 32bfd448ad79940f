#!/usr/bin/env bash
# Checks that the Windows program's own code calls only what Windows CE 6.0 offers: every
# function its libraries import (their undefined __imp_ symbols; the toolchain's runtime is not
# looked at) must be an export of CE's coredll (scripts/ce/coredll6-exports.txt, a copy of
# the list in the project's shared folder) or one of the few calls CE provides otherwise
# (scripts/ce/extra.txt).
#   scripts/ce-imports.sh BUILD_DIR [TRIPLET]   TRIPLET default i686-w64-mingw32
#   scripts/ce-imports.sh --help                this text
# The exports list is taken from TRIP_CE_EXPORTS when set, else from the shared folder beside
# the project when there is one. Exit codes: 0 every import is
# offered, 1 some are not (each is named with the library that imports it), 2 a wrong
# argument or a missing file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  "") usage >&2; exit 2 ;;
esac
build=$1
triplet=${2:-i686-w64-mingw32}
# The project's shared folder holds the list itself; the copy here serves where it is absent.
shared_exports=$here/../../shared/ce/coredll6-exports.txt
[ -r "$shared_exports" ] || shared_exports=$here/ce/coredll6-exports.txt
exports=${TRIP_CE_EXPORTS:-$shared_exports}
extra=$here/ce/extra.txt
nm_tool=$triplet-nm
fail() { echo "ce-imports: $*" >&2; exit 2; }
[ -d "$build" ] || fail "no build folder '$build'"
[ -r "$exports" ] || fail "cannot read the exports list '$exports' (set TRIP_CE_EXPORTS)"
command -v "$nm_tool" >/dev/null || fail "$nm_tool is missing"

# The program's own code: the project's libraries and the program's entry point; not the
# simulators, the tests, the build's firmware generator, nor the stand-ins that the desktop
# build links for the calls only CE has (platform/win32/standins/).
mapfile -t inputs < <(find "$build" \( -path "$build/tools" -o -path "$build/tests" -o -path "$build/lib" \
  -o -path "$build/firmware/fwgen" \) -prune -o \( -name 'libtrip_*.a' ! -name 'libtrip_ce_standins.a' \
  -o -path '*/trip.dir/*.obj' \) -print | sort)
[ ${#inputs[@]} -gt 0 ] || fail "no libraries of the program in '$build' (build it first)"

# An import's name as the system exports it: 32-bit symbols carry a leading underscore and,
# for stdcall functions, the size of their arguments ("__imp__CreateFileW@28").
strip_decoration=(-e 's/^__imp_//')
[[ $triplet == i686-* ]] && strip_decoration+=(-e 's/^_//' -e 's/@[0-9]*$//')

offered=$(mktemp)
trap 'rm -f "$offered"' EXIT
{ cat "$exports"; grep -v '^#' "$extra" | sed '/^$/d'; } | tr -d '\r' | sort -u > "$offered"

bad=0
for input in "${inputs[@]}"; do
  while read -r name; do
    echo "ce-imports: ${input#"$build"/} imports $name, which Windows CE 6.0 does not offer" >&2
    bad=1
  done < <("$nm_tool" -u "$input" 2>/dev/null | awk '$NF ~ /^__imp_/ { print $NF }' |
    sed "${strip_decoration[@]}" | sort -u | comm -23 - "$offered")
done
count=$(for input in "${inputs[@]}"; do "$nm_tool" -u "$input" 2>/dev/null; done |
  awk '$NF ~ /^__imp_/ { print $NF }' | sed "${strip_decoration[@]}" | sort -u | wc -l)
if [ $bad -ne 0 ]; then
  echo "ce-imports: FAILED" >&2
  exit 1
fi
echo "ce-imports: ${#inputs[@]} libraries, $count functions imported, all offered by Windows CE 6.0"
