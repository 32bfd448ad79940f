#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset: clang, libFuzzer, ASan, UBSan) and runs each one
# from its committed seeds, then prints executions, crashes and coverage per target.
#   scripts/fuzz.sh [--time SECONDS | --runs N] [--jobs N] [--workers N] [--no-build] [TARGET...]
# Defaults: 10 seconds per target, one target at a time, one process per target, every target.
# --workers N runs N processes of each target on one growing corpus (--runs then counts per
# process); their executions add up. The corpus is kept in build/fuzz/corpus/<target>, logs
# and crash inputs in build/fuzz/runs/<target>.
# Exit status: 0 when no target crashed, 1 when one did, 2 on a usage error. A run stopped by
# Ctrl-C (SIGINT) still prints its figures and counts as no crash.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; }
limit=(-max_total_time=10)
jobs=1
workers=1
build=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) limit=(-max_total_time="${2:?--time needs seconds}"); shift 2;;
    --runs) limit=(-runs="${2:?--runs needs a count}"); shift 2;;
    --jobs) jobs="${2:?--jobs needs a count}"; shift 2;;
    --workers) workers="${2:?--workers needs a count}"; shift 2;;
    --no-build) build=0; shift;;
    -h|--help) usage; exit 0;;
    -*) echo "fuzz.sh: unknown option '$1'" >&2; usage >&2; exit 2;;
    *) targets+=("$1"); shift;;
  esac
done
for n in "$jobs" "$workers"; do
  [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: '$n' is not a count of 1 or more" >&2; exit 2; }
done

out=build/fuzz
if [ "$build" = 1 ]; then
  echo "== fuzz: configure and build"
  # The image libraries' own sources, compiled instrumented by the preset; without them the
  # targets link the system's libraries and only our code is instrumented.
  bash scripts/mingw-deps.sh --sources ||
    echo "fuzz: no library sources; libpng, libdeflate and giflib run uninstrumented" >&2
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"
fi
[ ${#targets[@]} -gt 0 ] || mapfile -t targets <"$out/fuzz/targets.txt"

# One process of a target; its log and exit status go to <dir>/log.<k> and <dir>/status.<k>.
# No single allocation may pass 512 MB: the largest picture allowed (4096 x 4096) needs 64 MB,
# so a bigger one is an input's size taken on trust.
run_worker() {
  local name=$1 k=$2 dir="$out/runs/$1" corpus="$out/corpus/$1" status=0
  "$out/fuzz/$name" "${limit[@]}" -print_final_stats=1 -rss_limit_mb=4096 -malloc_limit_mb=512 \
    -timeout=25 \
    -artifact_prefix="$dir/" "$corpus" "fuzz/seeds/$name" >"$dir/log.$k" 2>&1 || status=$?
  echo "$status" >"$dir/status.$k"
}

run_one() {
  local name=$1 dir="$out/runs/$1"
  mkdir -p "$dir" "$out/corpus/$1"
  rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* "$dir"/log* "$dir"/status*
  for k in $(seq 1 "$workers"); do run_worker "$name" "$k" & done
  wait
}

echo "== fuzz: running ${#targets[@]} targets (${limit[*]}, $jobs at a time, $workers process(es) each)"
running=0
for name in "${targets[@]}"; do
  [ -x "$out/fuzz/$name" ] || { echo "fuzz.sh: no target '$name'" >&2; exit 2; }
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait || true

crashed=0
printf '%-18s %14s %8s %8s %8s  %s\n' target executions exec/s crashes coverage features
for name in "${targets[@]}"; do
  dir="$out/runs/$name"
  # Executions and speed add up over the processes; coverage is the best any one reached.
  runs=$(cat "$dir"/log.* | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s += $1} END {if (NR) print s}')
  speed=$(cat "$dir"/log.* | sed -n 's/^stat::average_exec_per_sec: *//p' | awk '{s += $1} END {if (NR) print s}')
  cov=$(cat "$dir"/log.* | grep -o 'cov: [0-9]*' | cut -d' ' -f2 | sort -n | tail -1 || true)
  ft=$(cat "$dir"/log.* | grep -o 'ft: [0-9]*' | cut -d' ' -f2 | sort -n | tail -1 || true)
  crashes=$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  for file in "$dir"/status.*; do
    status=$(cat "$file")
    [ "$status" = 0 ] || [ "$status" = 72 ] || [ "$crashes" -gt 0 ] || crashes=1  # 72: interrupted
  done
  [ "$crashes" = 0 ] || crashed=1
  printf '%-18s %14s %8s %8s %8s  %s\n' "$name" "${runs:-?}" "${speed:-?}" "$crashes" "${cov:-?}" "${ft:-?}"
  [ "$crashes" = 0 ] || echo "   see $dir/log.*"
done
exit "$crashed"
