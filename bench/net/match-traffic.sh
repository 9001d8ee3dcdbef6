#!/usr/bin/env bash
# Bytes a real match costs each player: arena-server on loopback and headless
# `arena` players on autopilot in a public room of six, filled with bots: one
# player and five bots, then two players and four bots (both at once, each on
# its own server). Every player's match report carries its connection's
# traffic from the start to the end of the match; this prints it per second.
#   bench/net/match-traffic.sh [BUILD_DIR] [MATCH_SECONDS]
set -euo pipefail
build=${1:-build}
length=${2:-120}
server=$build/apps/arena-server/arena-server
arena=$build/apps/arena/arena
work=$(mktemp -d /tmp/arena-match-traffic.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# Not called in $(...): the server's pid must reach `pids` in this shell,
# or the cleanup never stops it.
start_server() {  # $1: name; sets `port`
  "$server" --port 0 --bind 127.0.0.1 --stats-interval 10 >"$work/$1-server.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    if grep -q "UDP port" "$work/$1-server.log"; then
      port=$(sed -n 's/.*UDP port \([0-9]*\).*/\1/p' "$work/$1-server.log" | head -1)
      return
    fi
    sleep 0.05
  done
  echo "arena-server did not start" >&2
  exit 1
}

play() {  # $1: setup, $2: player name, $3: port, $4: seed
  "$arena" --headless --server "127.0.0.1:$3" --name "$2" --find-match --autopilot --matches 1 \
    --data-dir "$work/$1-$2" --seed "$4" --report "$work/$1-$2.jsonl" \
    --set online.requiredPlayers=6 --set online.startCreatingBotsAfter=2 --set "match.gameLength=$length" \
    >"$work/$1-$2.log" 2>&1
}

start_server one
one=$port
start_server two
two=$port
play one ann "$one" 1 &
p1=$!
play two bob "$two" 2 &
p2=$!
# The second player looks for a match once the first one's room exists.
for _ in $(seq 300); do grep -q "arena: in room" "$work/two-bob.log" && break; sleep 0.05; done
play two cat "$two" 3 &
p3=$!
wait $p1 $p2 $p3

python3 - "$work" <<'PY'
import json, sys, pathlib
work = pathlib.Path(sys.argv[1])
print(f"{'setup':<22}{'player':<8}{'s':>6}{'down wire':>11}{'down stream':>13}{'down rel':>10}{'up wire':>10}{'up stream':>11}{'up rel':>8}   (bytes per second)")
for setup, label in (("one", "1 player + 5 bots"), ("two", "2 players + 4 bots")):
    for report in sorted(work.glob(f"{setup}-*.jsonl")):
        line = json.loads(report.read_text().splitlines()[-1])
        t = line["traffic"]; s = t["seconds"]
        r = lambda k: t[k] / s
        print(f"{label:<22}{report.stem.split('-')[1]:<8}{s:>6.0f}{r('downWireBytes'):>11.0f}{r('downStreamBytes'):>13.0f}"
              f"{r('downReliableBytes'):>10.0f}{r('upWireBytes'):>10.0f}{r('upStreamBytes'):>11.0f}{r('upReliableBytes'):>8.0f}")
PY
echo "logs and reports: $work"
