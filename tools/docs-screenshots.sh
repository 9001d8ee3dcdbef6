#!/usr/bin/env bash
# Retakes docs/menu.png, docs/shop.png, docs/customise.png, docs/match.png and
# docs/game-over.png in a 1280x720 virtual display, playing
# tools/docs-screenshots.txt (see docs/input-script.md): a name typed in the
# menu, the shop and the customisation, a short match against three bots (the
# local character on the bot brain), its game-over screen, and the menu in
# Arabic (docs/menu-arabic.png; English is chosen again after it). Then the upright
# settings and shop (docs/settings-upright.png, docs/shop-upright.png) in a
# 450x800 one, playing tools/docs-screenshots-upright.txt. Needs xvfb-run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
arena=${ARENA:-build/apps/arena/arena}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# A home of its own: the user's settings file and data would change the pictures.
home="$data/home"
env -u ARENA_DATA_DIR HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
  xvfb-run -a -s '-screen 0 1280x720x24' "$arena" \
  --input-script tools/docs-screenshots.txt --autopilot --seed 3 --data-dir "$data" \
  --set online.requiredPlayers=4 --set online.startCreatingBotsAfter=0.5 --set online.maxBotCreationTime=1 \
  --set match.gameLength=30
rm -rf "$home"
env -u ARENA_DATA_DIR HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
  xvfb-run -a -s '-screen 0 450x800x24' "$arena" \
  --input-script tools/docs-screenshots-upright.txt --seed 3 --data-dir "$data"
echo "docs-screenshots: docs/menu.png, shop.png, customise.png, match.png, game-over.png, menu-arabic.png," \
  "settings-upright.png and shop-upright.png written"
