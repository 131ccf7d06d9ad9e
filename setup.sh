#!/usr/bin/env bash
# Installs what the build and the tests need (Debian), then configures and builds.
#   ./setup.sh          install and build the program
#   ./setup.sh --run    the same, then start the program
#   ./setup.sh --all    also build the other trees below
#   ./setup.sh --tree T only install and build tree T (the test script uses this):
#                       asan (AddressSanitizer and UBSan), fuzz (the libFuzzer targets),
#                       nosdl (the platform tests without SDL), tsan (the audio tests and the route
#                       planner's threads under ThreadSanitizer)
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev libfreetype-dev fonts-dejavu-core
  libstorm-dev xvfb xdotool imagemagick
  libsodium-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# One compile job per core, but no more than the memory holds (a sanitizer compile takes up to 1 GiB).
jobs=$(nproc)
mem_gib=$(awk '/MemAvailable/ {print int($2 / 1048576)}' /proc/meminfo 2>/dev/null || echo "$jobs")
if [ "${mem_gib:-0}" -lt "$jobs" ]; then jobs=$((mem_gib > 0 ? mem_gib : 1)); fi
build() { # dir, target, extra cmake args...
  local dir=$1 target=$2; shift 2
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target "$target"
}
tree() { # name
  case $1 in
    asan) build build-asan all -DASHFALL_SANITIZE=ON -DASHFALL_BENCH=OFF ;;
    fuzz) build build-fuzz fuzz_targets -DASHFALL_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ ;;
    # The platform layer also builds without SDL (headless backend only).
    nosdl) build build-nosdl platform_tests -DASHFALL_WITH_SDL=OFF -DASHFALL_BENCH=OFF ;;
    # The audio layer and the streams, and the route planner's threads, under ThreadSanitizer
    # (-O1 with line tables, as the sanitizer tree).
    tsan) build build-tsan tsan_tests -DASHFALL_BENCH=OFF -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread ;;
    *) echo "setup.sh: no tree '$1' (asan, fuzz, nosdl, tsan)" >&2; exit 2 ;;
  esac
}
if [ "${1:-}" = "--tree" ]; then
  tree "${2:-}"
  exit 0
fi

build build all

# Record where the game lives, as an installer would, unless a record exists already.
config_home=${XDG_CONFIG_HOME:-}
[[ $config_home == /* ]] || config_home=${HOME:-}/.config
registry=${ASHFALL_REGISTRY_FILE:-$config_home/brightwend/registry.ini}
# A record whose game folder is gone (a moved or removed checkout) is written anew.
recorded=""
if [ -f "$registry" ]; then recorded=$(sed -n '/^game_path=/{s///p;q}' "$registry" 2>/dev/null) || recorded=""; fi
if [ -n "$recorded" ] && [ ! -d "$recorded" ]; then rm -f "$registry"; fi
if [ ! -e "$registry" ] && mkdir -p "$(dirname "$registry")" 2>/dev/null; then
  printf '%s\n' '[Software\Brightwend\Gravenholt, Ashfall]' "game_path=$PWD/build/data" "cd_path=$PWD/build/data/" \
    >"$registry" || true
fi
if [ "${1:-}" = "--all" ]; then
  for t in asan fuzz nosdl tsan; do tree $t; done
fi
if [ "${1:-}" = "--run" ]; then
  exec ./build/shell/program/ashfall
fi
