#!/usr/bin/env bash
# Checks what the simulation's targets link. Reads the report CMake writes
# (lines "target: libraries linked, directly or through others") and fails
# when one of them links a library above the simulation: the view, the
# scenes, or anything the game's window needs.
# Usage: check-links.sh REPORT
set -euo pipefail
report="${1:?usage: check-links.sh REPORT}"
[ -s "$report" ] || { echo "check-links: no link report at $report" >&2; exit 1; }
above='^(arena_view|arena_scenes|arena_platform_sdl|SDL2::.*|SDL2_image::.*|SDL2_ttf::.*|SDL2_mixer::.*)$'
bad=0
while IFS= read -r line; do
  target="${line%%:*}"
  for lib in ${line#*:}; do
    if [[ "$lib" =~ $above ]]; then
      echo "check-links: $target links $lib" >&2
      bad=1
    fi
  done
done < "$report"
if [ "$bad" -ne 0 ]; then
  echo "check-links: simulation targets must link arena_sim and what is below it only (see src/CMakeLists.txt)" >&2
  exit 1
fi
echo "check-links: ok ($(wc -l < "$report") targets)"
