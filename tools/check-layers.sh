#!/usr/bin/env bash
# Checks the layering by its includes (the libraries share one include root,
# so linking alone would not catch a wrong one):
#   the engine (src/platform) includes nothing of the network objects, the
#   engine and the service (src/net) nothing above them, the network objects
#   (src/network), persistence and localization no game code;
#   src/content  includes nothing of sim, view or scenes;
#   src/sim      includes nothing of view or scenes, and uses no sprite,
#                sound, animation, camera or UI part of the engine (the view
#                dresses its objects);
#   the simulation's lower layer (sim/data, sim/map, sim/room) includes
#                nothing of its upper one (sim/match, character, combat,
#                items, bots, online), and sim/data nothing of sim/map or
#                sim/room;
#   src/view     includes nothing of scenes;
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
game='content|sim|view|scenes'
check platform "network|net|$game"
check net "network|$game"
for lower in network persistence localization; do check "$lower" "$game"; done
check content 'sim|view|scenes'
check sim 'view|scenes|platform/(render|audio|ui|sdl)'
upper='sim/(match|character|combat|items|bots|online)'
for lower in sim/data sim/map sim/room; do check "$lower" "$upper"; done
check sim/data 'sim/(map|room)'
check view 'scenes'
check ../tests/sim 'view|scenes'
if [ "$bad" -ne 0 ]; then
  echo "check-layers: the includes above cross the layers (see src/CMakeLists.txt)" >&2
  exit 1
fi
echo "check-layers: ok"
