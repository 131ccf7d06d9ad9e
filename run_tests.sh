#!/usr/bin/env bash
# The whole test suite: the normal build, the sanitizer build, the platform layer without SDL, the audio
# layer under ThreadSanitizer, and a bounded run of every fuzz target. It runs as on a machine that never
# ran the game (no configuration folder); the SDL tests run without a display and under one.
# What does not depend on each other overlaps: the fuzz tree builds and runs beside the sanitizer build,
# and the small trees build beside the sanitizer tests. Each step's output comes whole when it ends.
set -euo pipefail
cd "$(dirname "$0")"
tools/check_layers.sh

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs=$(nproc)
logs=$(mktemp -d)
xvfb_pid=""
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null; rm -rf "$logs"' EXIT
# As on a machine that never ran the game: an empty configuration folder, no install-paths record, and no
# display (the SDL tests run under a display of their own as well, below).
export XDG_CONFIG_HOME=$logs/config
mkdir -p "$XDG_CONFIG_HOME"
unset ASHFALL_REGISTRY_FILE DISPLAY WAYLAND_DISPLAY
begun=$SECONDS
failed=()

# step NAME COMMAND...: runs in the foreground; a failure is recorded and the suite goes on.
step() {
  local name=$1 from=$SECONDS rc=0
  shift
  "$@" || rc=$?
  echo "== $name: $((SECONDS - from)) s$( ((rc == 0)) || echo ", failed")"
  ((rc == 0)) || failed+=("$name")
  return $rc
}
# spawn NAME COMMAND...: the same in the background, its output kept until `collect NAME`.
declare -A pids
spawn() {
  local name=$1
  shift
  (step "$name" "$@") >"$logs/$name.log" 2>&1 &
  pids[$name]=$!
}
collect() {
  local name=$1 rc=0
  wait "${pids[$name]}" || rc=$?
  cat "$logs/$name.log"
  ((rc == 0)) || failed+=("$name")
}

ctest_tree() { # dir
  ctest --test-dir "$1" --output-on-failure -j "$jobs"
}
asan_tests() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest_tree build-asan
}
# Set-up from nothing: it builds and records where the game lives.
fresh_setup() {
  ./setup.sh && grep -qxF "game_path=$PWD/build/data" "$XDG_CONFIG_HOME/brightwend/registry.ini"
}
# The SDL tests again with DISPLAY at a live X server, as in a terminal of a desktop session.
start_xvfb() {
  local display_file=$logs/display n
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for n in $(seq 100); do
    grep -q '^[0-9]' "$display_file" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^[0-9]' "$display_file" || { echo "Xvfb did not start"; return 1; }
  display=:$(head -n 1 "$display_file")
}
sdl_with_display() { # dir
  [ -n "$xvfb_pid" ] || start_xvfb || return 1
  DISPLAY=$display ctest --test-dir "$1" --output-on-failure -j "$jobs" -R '^Sdl'
}
# The platform layer without SDL.
nosdl_tests() {
  ./setup.sh --tree nosdl && ./build-nosdl/tests/platform_tests --gtest_brief=1
}
# Under ThreadSanitizer: the audio layer and the streams (refills on timer threads race the owner),
# and the route planner's worker threads on plans and a short computer game.
tsan_tests() {
  ./setup.sh --tree tsan &&
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./build-tsan/tests/audio_tests --gtest_brief=1 &&
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./build-tsan/tests/planner_tsan_tests --gtest_brief=1
}

# The two small trees, one after the other (beside the sanitizer tests).
small_trees() {
  local rc=0
  step "nosdl" nosdl_tests || rc=1
  step "tsan" tsan_tests || rc=1
  return $rc
}

# The fuzz tree, then its runs (beside the sanitizer build).
fuzz_tree() {
  step "build-fuzz" ./setup.sh --tree fuzz && fuzz_runs
}

# Fuzz targets: a bounded run each, side by side, from the seeds in tests/fuzz/corpus/<target>.
fuzz_runs() {
  shopt -s nullglob
  local pids=() names=() logs=() works=() failed=0 f name work seeds seconds limits i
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
  ((${#pids[@]})) || { echo "fuzz: no targets built"; return 1; }
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "fuzz: ${names[$i]} failed"
      tail -n 60 "${logs[$i]}"
      failed=1
    fi
    rm -rf "${works[$i]}" "${logs[$i]}"
  done
  ((failed == 0))
}

step "build" fresh_setup || exit 1
# Alone: the tests under Xvfb drive a real window and keep to its pace.
step "tests" ctest_tree build || true
step "sdl with a display" sdl_with_display build || true
spawn "fuzz" fuzz_tree
if step "build-asan" ./setup.sh --tree asan; then asan_ok=1; else asan_ok=0; fi
spawn "small trees" small_trees
if ((asan_ok)); then
  step "tests-asan" asan_tests || true
  step "sdl with a display, asan" sdl_with_display build-asan || true
fi
collect "small trees"
collect "fuzz"

echo "== whole suite: $((SECONDS - begun)) s"
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all tests passed"
