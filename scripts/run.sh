#!/usr/bin/env bash
# usage: [SETTING=VALUE]... bash scripts/run.sh
#
# The main job: builds the project, starts the simulated MCU on a pty, the simulated head unit
# (its process manager, "GiNi" and the media players, a player in front) and the trip program on
# that port, headless, tracing to stderr. The MCU presses a key of the car now and then: the
# trip window pops up over the player and hides itself after the auto-hide time (3 s). Runs for
# RUN_SECONDS (default 14; 0 = until Ctrl-C), then ends all three and prints what the head unit
# received beside what the MCU received, and where the logs are. Once, while the box is up
# after the second key, the head unit's user taps it (husim's finger at screen coordinates),
# which opens the full view: its key commands then reach the MCU the same way.
#
# FIRMWARE=1 shows a whole firmware installation instead: the settings start from RESET 0, the
# simulated MCU has its bootloader (MCU_TYPE 0, 1 or 2 picks the image family), and the status
# dialog's progress and final state are seen live or in the screenshots. The MCU answers at
# the wire's pace, so the largest image takes about half a minute, as in a car; the MCU's flash
# is written to RUN_DIR/flash.hex at the end (default 45 seconds).
#
# Settings: CAR_TYPE (default 13) and CAR_YEAR (default 0) choose the car (README.md lists the
# car types with skins of their own), SCREEN=1024x600 the head unit's screen (default 800x480;
# the player covers it), MCUSIM_ARGS, HUSIM_ARGS and TRIP_ARGS add options to the programs,
# HEADLESS=1 forces screenshots, RUN_DIR keeps the files, RUN_BUILD=0 uses the programs as they
# are built (in RUN_BUILD_DIR, default build/default).
#
# Exit status: 0 after the run; 2 when a setting is bad: a value a program does not take ends
# the script before anything starts, with that program's own reason; 1 when a program cannot
# start (with its reason); 130 after Ctrl-C. Every process the script starts ends with it.
set -euo pipefail
case "${1:-}" in
  -h | --help)  # the comment above, without its marks
    sed -n '2,/^set -euo/{/^#/s/^# \{0,1\}//p}' "$0"
    exit 0 ;;
  "") ;;
  *) echo "run: unknown argument '$1'; the settings are environment variables, see --help" >&2
     exit 2 ;;
esac
cd "$(dirname "$0")/.."

if [ "${RUN_BUILD:-1}" != 0 ]; then
  bash scripts/setup.sh
  jobs=$(nproc 2>/dev/null || echo 2)
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$jobs" --target trip mcusim husim skins
fi
bin=${RUN_BUILD_DIR:-build/default}
mcusim=$bin/tools/mcusim/mcusim
husim=$bin/tools/husim/husim
trip=$bin/app/trip

firmware=${FIRMWARE:-0}
if [ "$firmware" = 1 ]; then seconds=${RUN_SECONDS:-45}; else seconds=${RUN_SECONDS:-14}; fi
car=${CAR_TYPE:-13}
year=${CAR_YEAR:-0}
mcu_type=${MCU_TYPE:-0}
screen_size=${SCREEN:-800x480}

# The values, checked before anything starts. Each program reads its options in order, so one
# that does not take a value says so in a line of its own before it reaches --help; a good
# value leads to the help, which is dropped.
fail() {
  echo "run: $*" >&2
  exit 2
}
check() {  # SETTINGS PROGRAM ARGS...
  local settings=$1 why
  shift
  why=$("$@" --help 2>&1 >/dev/null) || fail "$why (from $settings)"
}
case "$firmware" in 0 | 1) ;; *) fail "FIRMWARE=$firmware: 0 or 1" ;; esac
[[ "$seconds" =~ ^[0-9]+$ ]] || fail "RUN_SECONDS=$seconds: whole seconds (0: until Ctrl-C)"
case "$mcu_type" in 0 | 1 | 2) ;; *) fail "MCU_TYPE=$mcu_type: 0, 1 or 2" ;; esac
# shellcheck disable=SC2086  # the *_ARGS settings are lists of options
check "CAR_TYPE, CAR_YEAR or MCUSIM_ARGS" "$mcusim" --car-type "$car" --car-year "$year" \
  ${MCUSIM_ARGS:-}
# shellcheck disable=SC2086
check "SCREEN or HUSIM_ARGS" "$husim" --screen-size "$screen_size" ${HUSIM_ARGS:-}
# shellcheck disable=SC2086
check "TRIP_ARGS" "$trip" ${TRIP_ARGS:-}
res_type=0
[ "$screen_size" = 1024x600 ] && res_type=1

# Every process started here, in order; they end in the reverse order when the script ends,
# however it ends.
started=()
end_process() {  # PID: Ctrl-C as a person would, then KILL after 10 s
  kill -INT "$1" 2>/dev/null || return 0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
end_all() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do end_process "${started[i]}"; done
  started=()
}
trap end_all EXIT
trap 'exit 130' INT TERM
# Ends the script when a program started in the background has already ended, with the last
# line of its log as the reason.
alive_or_fail() {  # PID NAME LOG
  kill -0 "$1" 2>/dev/null && return 0
  echo "run: the $2 did not start: $(tail -n 1 "$3")" >&2
  exit 1
}

work=${RUN_DIR:-$(mktemp -d /tmp/trip-run.XXXXXX)}
device="$work/device"
mkdir -p "$device/Trip"
# Settings of an installed unit: firmware in place (RESET 1), the MCU on COM2, auto-hide after
# 3 s. A firmware run starts from a fresh installation (RESET 0) every time.
if [ "$firmware" = 1 ] || [ ! -f "$device/Trip/Q9info.txt" ]; then
  reset=1; timer=1; [ "$firmware" = 1 ] && reset=0 && timer=0
  printf 'CAR_TYPE=%d\nCAR_YEAR=%d\nPORT=2\nTIMER_TYPE=%d\nPIP_POS=1\nUSB=0\nPRODUCT_TYPE=0\nCENTER_KEY_TYPE=0\nRESET=%d\nRES_TYPE=%d\nLCDOFF=0\nFORNAVI=0\nPIP_POS_X=440\nPIP_POS_Y=320\nMCU_TYPE=%d\n' "$car" "$year" "$timer" "$reset" "$res_type" "$mcu_type" > "$device/Trip/Q9info.txt"
fi
boot=()
if [ "$firmware" = 1 ]; then
  # The bootloader version each MCU type takes; the application reports the image's version
  # after the jump (the catalogue's low byte; --check-image shows an image's contents).
  case "$mcu_type" in 1) bootver=3.0 ;; 2) bootver=3.1 ;; *) bootver=2.5 ;; esac
  boot=(--bootloader --boot-version "$bootver" --new-version "${NEW_VERSION:-146}" --pace
        --flash-out "$work/flash.hex")
fi
# Skins generated by the build, if present.
cp -n "$bin"/device/Trip/*.bin "$device/Trip/" 2>/dev/null || true

link="$work/mcu-pty"
# The car's keys: status 0 pops the trip window up (or keeps it up) every 4.5 s.
if [ -z "${MCUSIM_ARGS:-}" ] && [ "$firmware" != 1 ]; then
  printf 'wait 4000\nstatus 0\nwait 4500\nstatus 0\nwait 4500\nstatus 0\n' > "$work/mcu-keys.txt"
  MCUSIM_ARGS="--script $work/mcu-keys.txt"
fi
echo "run: simulated MCU on a pty ($link), log $work/mcusim.log"
# shellcheck disable=SC2086
"$mcusim" --pty --pty-link "$link" --car-type "$car" --car-year "$year" \
  --mcu-type "$mcu_type" "${boot[@]}" ${MCUSIM_ARGS:-} 2> "$work/mcusim.log" > "$work/mcusim.pty" &
sim=$!
started+=("$sim")
for _ in $(seq 100); do [ -L "$link" ] && break; kill -0 "$sim" 2>/dev/null || break; sleep 0.05; done
alive_or_fail "$sim" "simulated MCU" "$work/mcusim.log"
[ -L "$link" ] || { echo "run: the simulated MCU made no pty; see $work/mcusim.log" >&2; exit 1; }

# The head unit: vendor 0, series 0, found by its maker's registry marker (PRODUCT_TYPE=0), on
# the default desktop like the trip program below. Its user taps the picture-in-picture box
# in the middle, about 6.5 s after the program started: the full view opens. The box's place is
# the 800 x 480 one; on a 1024 x 600 screen the tap is left out.
tap=()
if [ "$firmware" != 1 ] && [ "$screen_size" = 800x480 ]; then
  tap=(--command "wait 6500" --command "tap 615 390")
  echo "run: about 6.5 s from now the head unit's user taps the box at (615, 390)"
fi
echo "run: simulated head unit ($screen_size), log $work/husim.log"
# shellcheck disable=SC2086
"$husim" --device-root "$device" --screen-size "$screen_size" \
  --detect registry --log "$work/husim.log" --command "front TDmbPlayer" "${tap[@]}" \
  ${HUSIM_ARGS:-} 2> "$work/husim.err" &
hu=$!
started+=("$hu")
for _ in $(seq 100); do
  grep -q "head unit up" "$work/husim.log" 2>/dev/null && break
  kill -0 "$hu" 2>/dev/null || break
  sleep 0.05
done
alive_or_fail "$hu" "simulated head unit" "$work/husim.err"

# Live in a window when a display exists; otherwise screenshots of the screen.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${HEADLESS:-}" ]; then
  screen=()
  echo "run: trip program on COM2 = $link, device root $device, live window"
else
  screen=(--headless --screenshot "$work/screen.png" --screenshot-after 3000
          --screenshot-dir "$work/shots" --screenshot-rate 1)
  echo "run: trip program on COM2 = $link, device root $device, headless; screenshots in $work/shots"
fi
# The screen of SCREEN even when a kept settings file says otherwise (the program warns then).
[ -n "${SCREEN:-}" ] && screen+=(--screen-size "$screen_size")
# On the default desktop, so that another trip command finds it without options of its own.
# shellcheck disable=SC2086
"$trip" "${screen[@]}" --device-root "$device" \
  --port-map "2=$link" --mirror-png "$work/mirror.png" ${TRIP_ARGS:-} &
tripid=$!
started+=("$tripid")
echo "run: while it runs, $trip --screenshot-request FILE.png writes its screen"
echo "     and $trip --mirror-png FILE.png its mirrored display"

if [ "$seconds" -gt 0 ]; then
  sleep "$seconds"
else
  wait "$tripid" || true
fi
end_all

echo "run: commands the simulated MCU received, without acknowledgements ($work/mcusim.log):"
grep -E 'received command' "$work/mcusim.log" | grep -v 'screen frame acknowledged' | head -n 12 || true
grep -E '# touch (down|up)' "$work/husim.log" | sed 's/^# /run: the finger: /' || true
echo "run: what the simulated head unit received, without paint requests ($work/husim.log):"
grep -v -E '^#| 15 WM_PAINT ' "$work/husim.log" | head -n 30 || true
[ -f "$work/mirror.png" ] && echo "run: the mirrored display at the end: $work/mirror.png"
[ -f "$work/screen.png" ] && echo "run: the screen 3 s after the start: $work/screen.png"
if [ -d "$work/shots" ]; then
  echo "run: $(ls "$work/shots" | wc -l) screenshots, the last: $(ls -d "$work"/shots/* | tail -n 1)"
fi
if [ "$firmware" = 1 ]; then
  grep -m 1 '^RESET=' "$device/Trip/Q9info.txt" | sed 's/^/run: after the installation /'
  grep -E '^bootloader: (requests|jump)' "$work/mcusim.log" | sed 's/^/run: /' || true
  [ -f "$work/flash.hex" ] && echo "run: the MCU's flash: $work/flash.hex"
fi
echo "run: done; files in $work"
