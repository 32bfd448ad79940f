#!/usr/bin/env bash
# The Windows program's scenario under Wine, inside the Wine stage (scripts/wine-tests.sh sets
# up the prefix, the warm wineserver and the display): the simulated MCU on a pty mapped to
# COM2 through a dosdevices link, the Windows program on COM2, then
#   - frames mirrored and acknowledged, and the trip window key popping the window up;
#   - a second start raising the first window (and ending with status 1);
#   - a screenshot asked for by another process, showing the skin and the mirrored display;
#   - the simulated head unit (husim, a Windows program too, so its window messages cross
#     processes) logging the start-up notice, the shown notice on the car's key and the ended
#     notice at close;
# then a firmware update of one image from a fresh installation (RESET 0) against the MCU's
# bootloader: the MCU's flash equals the image, RESET 1 saved, frames acknowledged afterwards,
# and the installation's time beside its time on the wire.
# Usage: scripts/wine-scenario.sh BUILD_DIR WORK_DIR. Exit 0 when every check holds.
# FW_CAR (default 60: a small image) chooses the car, so the image; FW_PACE=1 has the MCU
# answer at the wire's pace (FW_CAR=16 FW_PACE=1: the largest image as in a car).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
work=$2
: "${WINEPREFIX:?the Wine stage sets WINEPREFIX}"
# Wine's own programs (taskkill) in the prefix's width: with 32-bit Wine installed, `wine`
# starts the 32-bit one, which does not find a 64-bit program by its name.
wine_tools=wine
if [ "${WINEARCH:-}" = win64 ] && [ -x /usr/lib/wine/wine64 ]; then wine_tools=/usr/lib/wine/wine64; fi

settings() {  # device root, car type, RESET
  mkdir -p "$1/Trip"
  printf 'CAR_TYPE=%d\nCAR_YEAR=0\nPORT=2\nTIMER_TYPE=0\nPIP_POS=1\nUSB=0\nPRODUCT_TYPE=0\nCENTER_KEY_TYPE=0\nRESET=%d\nRES_TYPE=0\nLCDOFF=0\nFORNAVI=0\nPIP_POS_X=440\nPIP_POS_Y=320\nMCU_TYPE=0\n' \
    "$2" "$3" > "$1/Trip/Q9info.txt"
  cp build/default/device/Trip/*.bin "$1/Trip/"
}
mkdir -p "$work/run"
settings "$work/device" 13 1
# The trip window key arrives once frames flow; the MCU outlives the program (when the pty's
# far end closes under Wine, wineserver floods its error output).
printf 'wait 3000\nstatus 6\n' > "$work/mcu.script"
build/default/tools/mcusim/mcusim --pty --pty-link "$work/mcu-pty" --car-type 13 \
  --script "$work/mcu.script" 2> "$work/mcusim.log" > /dev/null &
sim=$!
trip=""
hu=""
trip_ended=0
close_trip() {
  [ -n "$trip" ] || return 0
  # A close request first (taskkill without /f: WM_CLOSE to the program's windows), and time to
  # end by itself, which is what sends the ended notice: generous, as a busy machine's Wine is
  # slow; the hard way only after that. taskkill goes again now and then in case the first
  # request reached the program before its windows were up.
  local end=$((SECONDS + 120)) next=0
  trip_ended=0
  while [ $SECONDS -lt $end ]; do
    kill -0 "$trip" 2>/dev/null || { trip_ended=1; break; }
    if [ $SECONDS -ge $next ]; then
      "$wine_tools" taskkill /im trip.exe >/dev/null 2>&1 || true
      next=$((SECONDS + 20))
    fi
    sleep 0.2
  done
  kill "$trip" 2>/dev/null || true
  wait "$trip" 2>/dev/null || true
  trip=""
}
stop_sim() {
  [ -n "$sim" ] || return 0
  kill -INT "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  sim=""
}
stop_hu() {
  [ -n "$hu" ] || return 0
  echo quit >> "$work/husim.commands"
  for _ in $(seq 50); do kill -0 "$hu" 2>/dev/null || break; sleep 0.2; done
  kill "$hu" 2>/dev/null || true
  wait "$hu" 2>/dev/null || true
  hu=""
}
finish() {
  close_trip
  stop_hu
  stop_sim
}
trap finish EXIT
map_com2() {  # the link mcusim made
  for _ in $(seq 100); do [ -e "$1" ] && break; sleep 0.05; done
  ln -sfn "$(readlink "$1")" "$WINEPREFIX/dosdevices/com2"
}
map_com2 "$work/mcu-pty"

win() { echo "Z:$1"; }
common=(--device-root "$(win "$work/device")" --runtime-dir "$(win "$work/run")")
# The head unit first: it writes its maker's registry marker (vendor 0, series 0 is found
# that way) before the program reads its settings, and the program looks its process manager
# up at start-up. Commands reach it through the file it follows.
: > "$work/husim.commands"
wine "$build/tools/husim/husim.exe" "${common[@]}" --detect registry \
  --log "$(win "$work/husim.log")" --follow "$(win "$work/husim.commands")" \
  > "$work/husim.out" 2>&1 &
hu=$!
failed=0
check() {
  if eval "$2"; then echo "scenario: ok   $1"; else echo "scenario: FAIL $1"; failed=1; fi
}
wait_for() {  # seconds, condition
  local end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do eval "$2" && return 0; sleep 0.2; done
  return 1
}
check "the simulated head unit is up" "wait_for 90 'grep -q \"head unit up\" \"$work/husim.log\" 2>/dev/null'"
wine "$build/app/trip.exe" "${common[@]}" --log "$(win "$work/trip.log")" \
  > "$work/trip.out" 2>&1 &
trip=$!

# Generous bounds: a fresh prefix on two busy cores starts slowly. Without frames nothing
# else can hold, so the scenario stops there.
check "screen frames mirrored and acknowledged" \
  "wait_for 90 'grep -q \"screen frame acknowledged\" \"$work/mcusim.log\"'"
if [ $failed -ne 0 ]; then
  echo "scenario: no frames; logs in $work" >&2
  tail -n 20 "$work/mcusim.log" "$work/trip.out" >&2 || true
  exit 1
fi
check "the trip window key pops the window up" \
  "wait_for 60 'grep -q \"command   7 value   1\" \"$work/mcusim.log\"'"
shown=$(grep -c "command   7 value   1" "$work/mcusim.log" || true)

set +e
timeout 60 wine "$build/app/trip.exe" "${common[@]}" > "$work/second.out" 2>&1
second=$?
set -e
check "a second start ends with status 1" "[ $second -eq 1 ]"
check "a second start raises the first window" \
  "wait_for 60 '[ \$(grep -c \"command   7 value   1\" \"$work/mcusim.log\") -gt $shown ]'"

set +e
timeout 60 wine "$build/app/trip.exe" --runtime-dir "$(win "$work/run")" \
  --screenshot-request "$(win "$work/screen.png")" > "$work/request.out" 2>&1
request=$?
set -e
check "a screenshot on request from another process" "[ $request -eq 0 ] && [ -s '$work/screen.png' ]"
# 800 x 480: the PNG header's width and height.
check "the screenshot has the screen's size" \
  "[ \"\$(od -An -tx1 -j16 -N8 '$work/screen.png' | tr -d ' \n')\" = 00000320000001e0 ]"

# What the head unit's process manager heard, by the series' numbers (series 0): the start-up
# notice, the shown notice on the car's key, and the ended notice once the program closes.
manager() { grep -E "^[0-9]+ MnsProcMgr $1" "$work/husim.log" 2>/dev/null; }
check "the head unit hears the start-up notice" "manager '1525 hidden.series0' >/dev/null"
check "the head unit hears the window shown on the car's key" \
  "manager '1524 shown.series0' >/dev/null"
close_trip
check "the program ends by itself on a close request" "[ $trip_ended -eq 1 ]"
check "the head unit hears the ended notice at close" \
  "wait_for 60 'manager \"1526 ended.series0\" >/dev/null'"
stop_hu
stop_sim

# The firmware update: a fresh installation (RESET 0) meets the MCU's bootloader.
fw_car=${FW_CAR:-60}
pace=()
[ "${FW_PACE:-0}" = 1 ] && pace=(--pace)
fw="$work/firmware"
mkdir -p "$fw/run"
settings "$fw/device" "$fw_car" 0
build/default/tools/mcusim/mcusim --pty --pty-link "$fw/mcu-pty" --car-type "$fw_car" \
  --bootloader --boot-version 2.5 --new-version 146 "${pace[@]}" --flash-out "$fw/flash.hex" \
  2> "$fw/mcusim.log" > /dev/null &
sim=$!
map_com2 "$fw/mcu-pty"
wine "$build/app/trip.exe" --device-root "$(win "$fw/device")" --runtime-dir "$(win "$fw/run")" \
  --log "$(win "$fw/trip.log")" > "$fw/trip.out" 2>&1 &
trip=$!
check "firmware: the bootloader jumps to the new application" \
  "wait_for 240 'grep -q \"bootloader: jump to the application\" \"$fw/mcusim.log\"'"
check "firmware: RESET 1 saved" "wait_for 30 'grep -q \"^RESET=1\" \"$fw/device/Trip/Q9info.txt\"'"
check "firmware: frames acknowledged after the jump" \
  "wait_for 60 'sed -n \"/jump to the application/,\\\$p\" \"$fw/mcusim.log\" | grep -q \"screen frame acknowledged\"'"
close_trip
stop_sim

# Every data byte of the image, as "address byte" lines; the flash leaves erased rows out, so
# bytes 0xFF are left out of both.
hex_bytes() {
  awk 'function h(s,  i, v) { v = 0; for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789ABCDEF", toupper(substr(s, i, 1))) - 1; return v }
       { sub(/\r$/, "") }
       /^:/ { n = h(substr($0, 2, 2)); a = h(substr($0, 4, 4)); t = h(substr($0, 8, 2))
              if (t == 4) base = h(substr($0, 10, 4)) * 65536
              if (t == 0) for (i = 0; i < n; i++) { b = substr($0, 10 + 2 * i, 2)
                if (toupper(b) != "FF") printf "%08X %s\n", base + a + i, toupper(b) } }' "$1" | sort
}
# The image the catalogue gives this car on MCU type 0, as the build generated it.
case "$fw_car" in
  60) image=98.hex ;;
  7 | 15 | 16 | 22 | 34 | 49) image=89.hex ;;
  *) image=88.hex ;;
esac
check "firmware: the MCU's flash equals the image $image" \
  "[ -s '$fw/flash.hex' ] && diff -q <(hex_bytes '$build/firmware/generated/$image') <(hex_bytes '$fw/flash.hex') >/dev/null"

# From the erase to the jump, as the simulator logs them: the time of its log lines and the
# bytes that crossed the line both ways meanwhile, at the wire's 11,520 bytes per second.
awk '/bootloader: (flash erased|jump to the application); wire so far/ {
       match($0, /\[ *[0-9]+\.[0-9]+\]/)
       t = substr($0, RSTART + 1, RLENGTH - 2) * 1000
       match($0, /wire so far [0-9]+ bytes received, [0-9]+ answered/)
       split(substr($0, RSTART, RLENGTH), w, " ")
       if ($0 ~ /erased/) { t0 = t; r0 = w[4]; a0 = w[7] } else { t1 = t; r1 = w[4]; a1 = w[7] } }
     END { if (t1 > 0) { s = (t1 - t0) / 1000; wire = (r1 - r0 + a1 - a0) / 11520
             printf "scenario: firmware install %.2f s, on the wire %.2f s, %.3f x wire\n", s, wire, s / wire } }' \
  "$fw/mcusim.log"

if [ $failed -ne 0 ]; then
  echo "scenario: logs in $work" >&2
  tail -n 20 "$work/mcusim.log" "$work/trip.out" >&2 || true
fi
exit $failed
