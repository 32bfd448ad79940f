#!/usr/bin/env bash
# The Windows program's scenario under Wine, inside the Wine stage (scripts/wine-tests.sh sets
# up the prefix, the warm wineserver and the display): the simulated MCU on a pty mapped to
# COM2 through a dosdevices link, the Windows program on COM2, then
#   - frames mirrored and acknowledged, and the trip window key popping the window up;
#   - a second start raising the first window (and ending with status 1);
#   - a screenshot asked for by another process, showing the skin and the mirrored display.
# Usage: scripts/wine-scenario.sh BUILD_DIR WORK_DIR. Exit 0 when every check holds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
work=$2
: "${WINEPREFIX:?the Wine stage sets WINEPREFIX}"

mkdir -p "$work/device/Trip" "$work/run"
printf 'CAR_TYPE=13\nCAR_YEAR=0\nPORT=2\nTIMER_TYPE=0\nPIP_POS=1\nUSB=0\nPRODUCT_TYPE=0\nCENTER_KEY_TYPE=0\nRESET=1\nRES_TYPE=0\nLCDOFF=0\nFORNAVI=0\nPIP_POS_X=440\nPIP_POS_Y=320\nMCU_TYPE=0\n' \
  > "$work/device/Trip/Q9info.txt"
cp build/default/device/Trip/*.bin "$work/device/Trip/"
# The trip window key arrives once frames flow; the MCU outlives the program (when the pty's
# far end closes under Wine, wineserver floods its error output).
printf 'wait 3000\nstatus 6\n' > "$work/mcu.script"
build/default/tools/mcusim/mcusim --pty --pty-link "$work/mcu-pty" --car-type 13 \
  --script "$work/mcu.script" 2> "$work/mcusim.log" > /dev/null &
sim=$!
trip=""
finish() {
  if [ -n "$trip" ]; then
    # A close request first (the program ends as on Ctrl-C), then the hard way.
    wine taskkill /im trip.exe >/dev/null 2>&1 || true
    for _ in $(seq 50); do kill -0 "$trip" 2>/dev/null || break; sleep 0.2; done
    kill "$trip" 2>/dev/null || true
    wait "$trip" 2>/dev/null || true
  fi
  kill -INT "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
}
trap finish EXIT
for _ in $(seq 100); do [ -e "$work/mcu-pty" ] && break; sleep 0.05; done
ln -sfn "$(readlink "$work/mcu-pty")" "$WINEPREFIX/dosdevices/com2"

win() { echo "Z:$1"; }
common=(--device-root "$(win "$work/device")" --runtime-dir "$(win "$work/run")")
wine "$build/app/trip.exe" "${common[@]}" --log "$(win "$work/trip.log")" \
  > "$work/trip.out" 2>&1 &
trip=$!

failed=0
check() {
  if eval "$2"; then echo "scenario: ok   $1"; else echo "scenario: FAIL $1"; failed=1; fi
}
wait_for() {  # seconds, condition
  local end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do eval "$2" && return 0; sleep 0.2; done
  return 1
}

# Generous bounds: a fresh prefix on two busy cores starts slowly. Without frames nothing
# else can hold, so the scenario stops there.
check "screen frames mirrored and acknowledged" \
  "wait_for 90 'grep -q \"screen frame acknowledged\" \"$work/mcusim.log\"'"
if [ $failed -ne 0 ]; then
  echo "scenario: no frames; logs in $work" >&2
  tail -20 "$work/mcusim.log" "$work/trip.out" >&2 || true
  exit 1
fi
check "the trip window key pops the window up" \
  "wait_for 30 'grep -q \"command   7 value   1\" \"$work/mcusim.log\"'"
shown=$(grep -c "command   7 value   1" "$work/mcusim.log" || true)

set +e
timeout 60 wine "$build/app/trip.exe" "${common[@]}" > "$work/second.out" 2>&1
second=$?
set -e
check "a second start ends with status 1" "[ $second -eq 1 ]"
check "a second start raises the first window" \
  "wait_for 20 '[ \$(grep -c \"command   7 value   1\" \"$work/mcusim.log\") -gt $shown ]'"

set +e
timeout 60 wine "$build/app/trip.exe" --runtime-dir "$(win "$work/run")" \
  --screenshot-request "$(win "$work/screen.png")" > "$work/request.out" 2>&1
request=$?
set -e
check "a screenshot on request from another process" "[ $request -eq 0 ] && [ -s '$work/screen.png' ]"
# 800 x 480: the PNG header's width and height.
check "the screenshot has the screen's size" \
  "[ \"\$(od -An -tx1 -j16 -N8 '$work/screen.png' | tr -d ' \n')\" = 00000320000001e0 ]"

if [ $failed -ne 0 ]; then
  echo "scenario: logs in $work" >&2
  tail -20 "$work/mcusim.log" "$work/trip.out" >&2 || true
fi
exit $failed
