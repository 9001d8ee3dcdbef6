#!/usr/bin/env bash
# What refereed rooms cost the server, beside the relay's own work, in one
# run: one arena-server on one core (CORE) with its referees; at each step
# the refereed public rooms of 8 running there grow to the next count of
# STEPS (one idle person each, an `arena-cheat --cheat idle`, and seven bots
# the referee adds and drives, their matches running); at each step the
# server's CPU (user + system, from /proc) is taken over SECONDS with the
# rooms alone, and then arena-loadgen puts RELAY_ROOMS rooms of 8 streaming
# clients (unrefereed: server.unrefereedPrefix) through the same server and
# reports the relay's stream latency under that load (and the server's CPU
# over the whole loadgen run, its connecting included). The step of 0 rooms
# is the relay alone. Prints one table.
# Usage: bench/net/referee-cost.sh [BUILD_DIR] [STEPS] [RELAY_ROOMS] [SECONDS] [CORE] [CLIENT_CORES] [SERVER_ARGS]
#   STEPS: refereed room counts, ascending, comma-separated (default 0,16,32,64)
#   SERVER_ARGS: more arguments for arena-server (e.g. "--set referee.frameRate=60")
set -euo pipefail
build="${1:-build}"
steps="${2:-0,16,32,64}"
relayRooms="${3:-25}"
seconds="${4:-10}"
core="${5:-3}"
clients="${6:-4-6}"
read -r -a extra <<<"${7:-}"
work="$(mktemp -d /tmp/arena-referee-cost.XXXXXX)"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
# Every client comes from 127.0.0.1: no per-address quotas. Bots fill a room
# within about a second and the matches last the whole run.
server_args=(--port 0 --bind 127.0.0.1 --stats-interval 0 --max-peers 4000
  --set server.maxPeersPerAddress=0 --set server.maxPeersPerSubnet=0 --set server.maxRoomsPerAddress=0
  --set server.roomsPerAddressPerSecond=1000000 --set server.roomBurstPerAddress=10000000
  --set server.roomsPerSecond=1000000 --set server.roomBurst=10000000 --set server.unrefereedPrefix=bench-)
rules=(--set online.startCreatingBotsAfter=0.3 --set online.minBotCreationTime=0.05 --set online.maxBotCreationTime=0.1
  --set match.readyTimeout=1 --set match.gameLength=3600 --set match.preparationTime=0)
taskset -c "$core" "$build/apps/arena-server/arena-server" "${server_args[@]}" "${rules[@]}" "${extra[@]}" 2>"$work/server.log" &
server=$!
pids=()
trap 'kill "$server" "${pids[@]}" 2>/dev/null || true' EXIT
trap 'exit 1' INT TERM
for _ in $(seq 50); do grep -aq "UDP port" "$work/server.log" && break; sleep 0.1; done
address="127.0.0.1:$(grep -ao 'UDP port [0-9]*' "$work/server.log" | awk '{print $3}')"
playing() { grep -ac 'scene "Game" loaded' "$work/server.log" || true; }
ticks() { awk '{print $14 + $15}' "/proc/$server/stat"; }
hz="$(getconf CLK_TCK)"
started=0
: >"$work/rows"
for want in ${steps//,/ }; do
  while [ "$started" -lt "$want" ]; do
    # Each idle person makes a room of its own once the room before is full.
    started=$((started + 1))
    taskset -c "$clients" "$build/bench/attack/arena-cheat" --server "$address" --cheat idle --name "p$started" \
      --seconds 100000 --set online.requiredPlayers=8 >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 40); do [ "$(playing)" -ge "$started" ] && break; sleep 0.1; done
  done
  for _ in $(seq 100); do [ "$(playing)" -ge "$want" ] && break; sleep 0.2; done
  sleep 2  # the last room's bots spawn
  t0="$(ticks)"
  sleep "$seconds"
  t1="$(ticks)"
  t2="$(ticks)"
  w0="$(date +%s.%N)"
  lg="$(taskset -c "$clients" "$build/bench/net/arena-loadgen" --server "$address" --mode service \
    --rooms "$relayRooms" --seconds "$seconds" --procs 2 2>&1 | grep -a '^service ' | head -1 || true)"
  w1="$(date +%s.%N)"
  t3="$(ticks)"
  echo "$want $(playing) $t0 $t1 $t2 $t3 $(echo "$w1 - $w0" | bc) $lg" >>"$work/rows"
done
python3 - "$work/rows" "$seconds" "$hz" "$relayRooms" <<'PY'
import re, sys
rows, seconds, hz, relay = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
print(f"one core: refereed rooms of 8 (1 idle person + 7 bots each) and the relay's {relay * 8} streaming clients")
print(f"{'rooms':>6}{'players':>8}{'CPU, rooms':>12}{'per room':>10}{'CPU, both':>11}{'relay p50/p99 ms':>18}"
      f"{'delivery':>10}  held")
base = None
best = 0
per_room = []
for line in open(rows):
    parts = line.split(maxsplit=7)
    want, playing, t0, t1, t2, t3 = (int(p) for p in parts[:6])
    wall = float(parts[6])
    lg = parts[7] if len(parts) > 7 else ""
    cpu = (t1 - t0) / hz / seconds * 100
    both = (t3 - t2) / hz / wall * 100
    if base is None and want == 0:
        base = cpu
    m = re.search(r"p50/p95/p99 ([\d.]+)/([\d.]+)/([\d.]+) ms", lg)
    d = re.search(r"delivery ([\d.]+)", lg)
    held = "holds" in lg
    rooms = min(want, playing)
    extra = cpu - (base or 0)
    each = extra / rooms if rooms else 0
    if rooms:
        per_room.append(each)
    if held and m and float(m.group(3)) < 20:
        best = max(best, rooms)
    lat = f"{m.group(1)}/{m.group(3)}" if m else "-"
    print(f"{rooms:>6}{rooms * 8:>8}{cpu:>11.1f}%{each:>9.2f}%{both:>10.1f}%{lat:>18}{d.group(1) if d else '-':>10}"
          f"  {'yes' if held else 'no'}")
if per_room:
    each = per_room[-1]
    print(f"at the largest step a refereed room of 8 costs {each:.2f}% of a core: about {100 / each:.0f} rooms "
          f"({800 / each:.0f} players) per core by CPU; the relay held p99 < 20 ms beside {best} rooms ({best * 8} players)")
PY
