#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset: clang, libFuzzer, ASan, UBSan) and runs each one
# from its committed seeds, then prints executions, crashes and coverage per target.
#   scripts/fuzz.sh [--time SECONDS | --runs N] [--jobs N] [--no-build] [TARGET...]
# Defaults: 10 seconds per target, one target at a time, every target. The growing corpus is
# kept in build/fuzz/corpus/<target>, logs and crash inputs in build/fuzz/runs/<target>.
# Exit status: 0 when no target crashed, 1 when one did, 2 on a usage error. A run stopped by
# Ctrl-C (SIGINT) still prints its figures and counts as no crash.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; }
limit=(-max_total_time=10)
jobs=1
build=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) limit=(-max_total_time="${2:?--time needs seconds}"); shift 2;;
    --runs) limit=(-runs="${2:?--runs needs a count}"); shift 2;;
    --jobs) jobs="${2:?--jobs needs a count}"; shift 2;;
    --no-build) build=0; shift;;
    -h|--help) usage; exit 0;;
    -*) echo "fuzz.sh: unknown option '$1'" >&2; usage >&2; exit 2;;
    *) targets+=("$1"); shift;;
  esac
done

out=build/fuzz
if [ "$build" = 1 ]; then
  echo "== fuzz: configure and build"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"
fi
[ ${#targets[@]} -gt 0 ] || mapfile -t targets <"$out/fuzz/targets.txt"

run_one() {
  local name=$1 dir="$out/runs/$1" corpus="$out/corpus/$1"
  mkdir -p "$dir" "$corpus"
  rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*
  local status=0
  "$out/fuzz/$name" "${limit[@]}" -print_final_stats=1 -rss_limit_mb=4096 -timeout=25 \
    -artifact_prefix="$dir/" "$corpus" "fuzz/seeds/$name" >"$dir/log" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

echo "== fuzz: running ${#targets[@]} targets (${limit[*]}, $jobs at a time)"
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
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2)
  crashes=$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  status=$(cat "$dir/status")
  [ "$status" = 0 ] || [ "$status" = 72 ] || [ "$crashes" -gt 0 ] || crashes=1  # 72: interrupted
  [ "$crashes" = 0 ] || crashed=1
  printf '%-18s %14s %8s %8s %8s  %s\n' "$name" "${runs:-?}" "${speed:-?}" "$crashes" "${cov:-?}" "${ft:-?}"
  [ "$crashes" = 0 ] || echo "   see $dir/log"
done
exit "$crashed"
