#!/usr/bin/env bash
# Builds the project and runs the whole test suite through ctest.
#   scripts/test.sh              the default (release) build
#   scripts/test.sh asan tsan    also the sanitizer builds (AddressSanitizer + UBSan, ThreadSanitizer)
# After the default build, the 32-bit Windows build runs its tests under Wine
# (scripts/wine-tests.sh); TRIP_WINE_PRESETS="win32 win64" also runs the 64-bit one,
# TRIP_SKIP_WINE=1 leaves them out.
# Every run ends with the fuzz stage: the fuzz targets built with libFuzzer and each run briefly
# from its seeds (scripts/fuzz.sh; FUZZ_SECONDS per target, default 5).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
presets=("default" "$@")
for preset in "${presets[@]}"; do
  case "$preset" in default|asan|tsan) ;; *) echo "test.sh: unknown preset '$preset' (default, asan, tsan)" >&2; exit 2;; esac
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  # Headless: tests that need a display start their own Xvfb.
  env -u DISPLAY -u WAYLAND_DISPLAY ctest --preset "$preset" -j "$jobs"
done

if [ "${TRIP_SKIP_WINE:-0}" != 1 ]; then
  # The target's 32 bits; TRIP_WINE_PRESETS="win32 win64" adds the 64-bit build.
  for wine_preset in ${TRIP_WINE_PRESETS:-win32}; do
    bash scripts/wine-tests.sh "$wine_preset"
  done
fi
echo "== fuzz: build the targets and run each for ${FUZZ_SECONDS:-5} seconds"
bash scripts/fuzz.sh --time "${FUZZ_SECONDS:-5}" --jobs "$jobs"
