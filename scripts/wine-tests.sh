#!/usr/bin/env bash
# The Windows stage: builds the win32 preset with mingw-w64, runs its tests and the Windows
# program's scenario (scripts/wine-scenario.sh) under Wine, in a fresh Wine prefix with one
# warm wineserver, everything under Xvfb.
#   scripts/wine-tests.sh          build and test
# Needs the native build (build/default) for the skin generator. Exit codes: 0 passed or
# skipped (Wine cannot start here: the reason is printed), 1 a build or test failure.
set -euo pipefail
cd "$(dirname "$0")/.."

skip() {
  echo "wine-tests: SKIPPED: $*" >&2
  exit 0
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null || skip "x86_64-w64-mingw32-g++-posix is missing"
command -v wine >/dev/null || skip "wine is missing"
command -v xvfb-run >/dev/null || skip "xvfb-run is missing"
[ -x build/default/tools/skingen/skingen ] || skip "build/default has no skin generator (run the default build first)"

# Under Xvfb: window creation needs a display. The script calls itself inside it.
if [ -z "${TRIP_WINE_INSIDE_XVFB:-}" ]; then
  xvfb-run -a true >/dev/null 2>&1 || skip "Xvfb cannot start here"
  export TRIP_WINE_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

jobs=$(nproc 2>/dev/null || echo 2)
prefix=$(mktemp -d /tmp/trip-wine-XXXXXX)
work=""
scenario_ok=0
bridge_pid=""
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installers in a fresh prefix: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  if [ -n "$bridge_pid" ]; then kill "$bridge_pid" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
  if [ "$scenario_ok" = 1 ] && [ -n "$work" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

echo "== win32: Wine prefix $prefix"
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

echo "== win32: configure and build"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
# Once before the tests, outside ctest: the first GDI text of a fresh prefix makes Wine scan
# every font (tens of seconds), and the first real window starts Wine's desktop process,
# which would otherwise hold a test's output open and keep ctest waiting until its time-out.
wine build/win32/tests/platform_tests.exe --gtest_filter='Win32GdiText.*:Win32Peers.*' \
  >/dev/null 2>&1 || true
echo "== win32: tests under Wine"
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
ctest --preset win32 -j "$jobs" --repeat until-pass:2
echo "== win32: the Windows program's scenario under Wine"
bash scripts/wine-scenario.sh build/win32 "$work/scenario"
scenario_ok=1
