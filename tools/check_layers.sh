#!/usr/bin/env bash
# Layer rules: the world, the rules and the opponent include nothing of platform/
# or SDL, and the opponent never asks a decision of the player.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
sources() { [ -d "$1" ] && find "$1" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \); }

for layer in world rules opponent; do
  while IFS= read -r file; do
    [ -n "$file" ] || continue
    if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?(platform/|SDL)' "$file"; then
      echo "check_layers: $file includes platform/ or SDL" >&2
      status=1
    fi
  done < <(sources "$layer" || true)
done

while IFS= read -r file; do
  [ -n "$file" ] || continue
  if grep -nE '\bdecisions[[:space:]]*\(' "$file"; then
    echo "check_layers: $file asks a decision of the player" >&2
    status=1
  fi
done < <(sources opponent || true)

[ "$status" -eq 0 ] && echo "check_layers: ok"
exit "$status"
