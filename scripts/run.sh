#!/usr/bin/env bash
# One command to play: installs what is missing, builds, starts the game.
# Arguments are passed to the game (try --help).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" >&2
exec "${ARENA_BUILD_DIR:-$root/build}/apps/arena/arena" "$@"
