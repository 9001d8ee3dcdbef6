#!/usr/bin/env bash
# Checks the game's layering by its includes (the libraries share one include
# root, so linking alone would not catch a wrong one):
#   src/content  includes nothing of sim, view or scenes;
#   src/sim      includes nothing of view or scenes;
#   src/sim/combat, items and match use no sprite, sound, animation, camera
#                or UI part of the engine (the view dresses their objects);
#   src/view     includes nothing of scenes;
#   the characters and bots of src/sim include no sprites, sounds, cameras
#   or widgets of the engine (their looks are the view's);
#   the engine, the service, persistence and localization include no game code;
#   the simulation's tests (tests/sim) include nothing of view or scenes
#   (they link the simulation only).
# Prints every offending line and exits 1 if there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root/src"
bad=0
check() {  # folder, pattern of forbidden include roots
  local folder="$1" pattern="$2"
  [ -d "$folder" ] || return 0
  if grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($pattern)/" "$folder"; then bad=1; fi
}
check content 'sim|view|scenes'
check sim 'view|scenes'
for folder in sim/combat sim/items sim/match; do check "$folder" 'platform/(render|audio|ui|sdl)'; done
check view 'scenes'
for folder in sim/character sim/bots; do check "$folder" 'platform/(render|audio|ui|sdl)'; done
for lower in platform net persistence localization; do check "$lower" 'content|sim|view|scenes'; done
check ../tests/sim 'view|scenes'
if [ "$bad" -ne 0 ]; then
  echo "check-layers: the includes above cross the game's layers (see src/CMakeLists.txt)" >&2
  exit 1
fi
echo "check-layers: ok"
