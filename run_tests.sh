#!/usr/bin/env bash
# The whole test suite: the normal build, the sanitizer build, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
tools/check_layers.sh
./setup.sh --all

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs=$(nproc)
ctest --test-dir build --output-on-failure -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The platform layer without SDL.
./build-nosdl/tests/platform_tests --gtest_brief=1

# The audio layer and the streams under ThreadSanitizer: refills on timer threads race the owner.
cmake -S . -B build-tsan -G Ninja -DASHFALL_BENCH=OFF -DCMAKE_CXX_FLAGS="-fsanitize=thread -g" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target audio_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./build-tsan/tests/audio_tests --gtest_brief=1

# Fuzz targets: a bounded run each, side by side, from the seeds in tests/fuzz/corpus/<target>.
shopt -s nullglob
pids=() names=() logs=() works=()
for f in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  work=$(mktemp -d)
  seeds=tests/fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=""
  # The loader runs longest, on inputs as large as a saved game of a big map.
  seconds=10 limits=()
  if [ "$name" = fuzz_loader ]; then seconds=120 limits=(-max_len=1048576); fi
  echo "fuzz: $name (${seconds} s)"
  "$f" -max_total_time=$seconds -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "${limits[@]}" "$work" $seeds \
    2>"$work.log" &
  pids+=($!) names+=("$name") logs+=("$work.log") works+=("$work")
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]} failed"
    tail -n 60 "${logs[$i]}"
    failed=1
  fi
  rm -rf "${works[$i]}" "${logs[$i]}"
done
((failed == 0)) || exit 1
echo "all tests passed"
