#!/usr/bin/env bash
# What refereed rooms cost the server: arena-server on one core (CORE) with
# its referees, ROOMS public rooms of 8 (one idle person each, seven bots the
# referee adds and drives), their matches running; prints the server's CPU
# use over SECONDS of play (user + system, from /proc) and per room.
# Usage: bench/net/referee-cost.sh [BUILD_DIR] [ROOMS] [SECONDS] [CORE] [CLIENT_CORES]
set -euo pipefail
build="${1:-build}"
rooms="${2:-4}"
seconds="${3:-20}"
core="${4:-3}"
clients="${5:-4-6}"
work="$(mktemp -d /tmp/arena-referee-cost.XXXXXX)"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
rules=(--set online.startCreatingBotsAfter=0.5 --set online.minBotCreationTime=0.1 --set online.maxBotCreationTime=0.2
  --set match.readyTimeout=1 --set match.gameLength=3600 --set match.preparationTime=0)
taskset -c "$core" "$build/apps/arena-server/arena-server" --port 0 --bind 127.0.0.1 --stats-interval 0 "${rules[@]}" \
  2>"$work/server.log" &
server=$!
pids=()
trap 'kill "$server" "${pids[@]}" 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -aq "UDP port" "$work/server.log" && break; sleep 0.1; done
address="127.0.0.1:$(grep -ao 'UDP port [0-9]*' "$work/server.log" | awk '{print $3}')"
for i in $(seq "$rooms"); do
  # Each idle person makes a room of its own: the lobby sees every earlier room full.
  taskset -c "$clients" "$build/bench/attack/arena-cheat" --server "$address" --cheat idle --name "p$i" \
    --seconds $((seconds + 60)) --set online.requiredPlayers=8 >/dev/null 2>&1 &
  pids+=($!)
  sleep 2.5  # the room before fills with bots and closes first
done
# Until every room's match runs (its seven bots spawned).
for _ in $(seq 120); do
  [ "$(grep -ac 'scene "Game" loaded' "$work/server.log")" -ge "$rooms" ] && break
  sleep 0.5
done
sleep 3
ticks() { awk '{print $14 + $15}' "/proc/$server/stat"; }
hz="$(getconf CLK_TCK)"
t0="$(ticks)"
sleep "$seconds"
t1="$(ticks)"
python3 - "$rooms" "$seconds" "$t0" "$t1" "$hz" "$(grep -ac 'scene "Game" loaded' "$work/server.log")" <<'PY'
import sys
rooms, seconds, t0, t1, hz, playing = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
cpu = (t1 - t0) / hz / seconds
print(f"{rooms} rooms ({playing} matches running): server CPU {cpu * 100:.1f}% of a core, "
      f"{cpu * 100 / max(rooms, 1):.1f}% per room of 8, about {1 / (cpu / max(rooms, 1)):.0f} rooms per core")
PY
