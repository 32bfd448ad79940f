#!/usr/bin/env bash
# The Windows stage: builds a Windows preset with mingw-w64, checks that its libraries import
# only what the target's system offers (scripts/ce-imports.sh), runs its tests and the Windows
# program's scenario (scripts/wine-scenario.sh) under Wine, in a fresh Wine prefix of the
# preset's width with one warm wineserver, everything under Xvfb.
#   scripts/wine-tests.sh           the 32-bit build, as the target (preset win32)
#   scripts/wine-tests.sh win64     the 64-bit build instead (preset win64)
#   scripts/wine-tests.sh --help    this text
# Needs the native build (build/default) for the skin generator. Exit codes: 0 passed or
# skipped (Wine cannot start here: the reason is printed), 1 a build, import or test failure,
# 2 a wrong argument.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; }
preset=win32
case "${1:-}" in
  "" | win32) ;;
  win64) preset=win64 ;;
  -h | --help) usage; exit 0 ;;
  *) echo "wine-tests: unknown preset '$1' (win32, win64)" >&2; exit 2 ;;
esac
case "$preset" in
  win32) triplet=i686-w64-mingw32 winearch=win32 ;;
  win64) triplet=x86_64-w64-mingw32 winearch=win64 ;;
esac

skip() {
  echo "wine-tests: SKIPPED: $*" >&2
  exit 0
}

command -v "$triplet-g++-posix" >/dev/null || skip "$triplet-g++-posix is missing"
command -v wine >/dev/null || skip "wine is missing"
command -v xvfb-run >/dev/null || skip "xvfb-run is missing"
[ -x build/default/tools/skingen/skingen ] || skip "build/default has no skin generator (run the default build first)"

# Under Xvfb: window creation needs a display. The script calls itself inside it.
if [ -z "${TRIP_WINE_INSIDE_XVFB:-}" ]; then
  xvfb-run -a true >/dev/null 2>&1 || skip "Xvfb cannot start here"
  export TRIP_WINE_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$preset"
fi

jobs=$(nproc 2>/dev/null || echo 2)
prefix=$(mktemp -d /tmp/trip-wine-XXXXXX)
work=""
scenario_ok=0
bridge_pid=""
export WINEPREFIX="$prefix" WINEARCH="$winearch" WINEDEBUG=-all
# No Mono or Gecko installers in a fresh prefix: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  if [ -n "$bridge_pid" ]; then kill "$bridge_pid" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
  if [ "$scenario_ok" = 1 ] && [ -n "$work" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

echo "== $preset: Wine prefix $prefix ($winearch)"
# One wineserver for the whole run, kept warm between the many short test programs. Its
# own error output goes to a file: it can be loud when a port's far end goes away.
work=$(mktemp -d /tmp/trip-wine-run-XXXXXX)
wineserver -p 2> "$work/wineserver.log"
if ! timeout 180 wineboot -i >/dev/null 2>&1; then
  skip "wineboot could not make a prefix"
fi

# The target's face "굴림" is NanumGothic here; the X11 driver leaves window management to
# Wine (hiding a managed window costs seconds).
reg_file="$prefix/trip-setup.reg"
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
  printf '"굴림"="NanumGothic"\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n'
  printf '"Managed"="N"\r\n"Decorated"="N"\r\n'
} | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$reg_file"
wine regedit /S "$(winepath -w "$reg_file")" >/dev/null 2>&1

echo "== $preset: image libraries for $triplet"
bash scripts/mingw-deps.sh "$triplet"
echo "== $preset: configure and build ($triplet)"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
echo "== $preset: imports against the target's system"
bash scripts/ce-imports.sh "build/$preset" "$triplet"
# Once before the tests, outside ctest: the first GDI text of a fresh prefix makes Wine scan
# every font (tens of seconds), and the first real window starts Wine's desktop process,
# which would otherwise hold a test's output open and keep ctest waiting until its time-out.
wine "build/$preset/tests/platform_tests.exe" --gtest_filter='Win32GdiText.*:Win32Peers.*' \
  >/dev/null 2>&1 || true
echo "== $preset: tests under Wine"
# COM8-COM9 and COM10-COM11 joined like null-modem cables, for the serial line tests.
bridge=build/default/tests/platform/pty_bridge
if [ -x "$bridge" ]; then
  "$bridge" "$work"/com{8,9,10,11}-pty > "$work/bridge.log" 2>&1 &
  bridge_pid=$!
  for _ in $(seq 50); do [ -L "$work/com11-pty" ] && break; sleep 0.1; done
  for n in 8 9 10 11; do
    ln -sfn "$(readlink "$work/com$n-pty")" "$WINEPREFIX/dosdevices/com$n"
  done
  export TRIP_WINE_SERIAL_PAIRS=1
else
  echo "wine-tests: $bridge is missing: the serial line tests are skipped" >&2
fi
# A failed test runs once more: a Wine process now and then fails to start under load.
ctest --preset "$preset" -j "$jobs" --repeat until-pass:2
echo "== $preset: the Windows program's scenario under Wine"
bash scripts/wine-scenario.sh "build/$preset" "$work/scenario"
scenario_ok=1
