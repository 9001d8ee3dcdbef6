#!/usr/bin/env bash
# One refereed public match per cheat on a fresh arena-server on loopback: two
# honest headless players on autopilot, the cheating client (arena-cheat) and
# a bot. Prints a line per cheat: what the cheater saw, whether the referee
# removed it, the cheater's row on the honest players' game-over boards, the
# honest players' deaths and whether their match played to its end, and the
# referee's refusals from the server log.
# Usage: bench/attack/run-cheats.sh [BUILD_DIR] [CHEAT...]
set -euo pipefail
build="${1:-build}"
shift || true
cheats=("$@")
[ ${#cheats[@]} -gt 0 ] ||
  cheats=(none instant-kill foreign-weapon rapid-fire forged-score never-ready idle teleport speed no-sight out-of-range)
length=20
rules=(--set online.startCreatingBotsAfter=1 --set "match.gameLength=$length" --set match.respawnTime=1
  --set match.judgePlaces=true)
work="$(mktemp -d /tmp/arena-cheats.XXXXXX)"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
printf '%-15s %s\n' cheat result
for cheat in "${cheats[@]}"; do
  dir="$work/$cheat"
  mkdir -p "$dir"
  "$build/apps/arena-server/arena-server" --port 0 --bind 127.0.0.1 --stats-interval 0 "${rules[@]}" 2>"$dir/server.log" &
  server=$!
  for _ in $(seq 50); do grep -aq "UDP port" "$dir/server.log" && break; sleep 0.1; done
  address="127.0.0.1:$(grep -ao 'UDP port [0-9]*' "$dir/server.log" | awk '{print $3}')"
  player() {  # name seed
    "$build/apps/arena/arena" --headless --server "$address" --name "$1" --data-dir "$dir/$1" --seed "$2" \
      --find-match --matches 1 --autopilot --report "$dir/$1.jsonl" --set online.requiredPlayers=4 "${rules[@]}" \
      >"$dir/$1.log" 2>&1
  }
  cheater() {
    "$build/bench/attack/arena-cheat" --server "$address" --cheat "$cheat" --name cheater --seconds 90 \
      --set online.requiredPlayers=4 "${rules[@]}" >"$dir/cheat.json" 2>"$dir/cheat.log"
  }
  # The idle cheat creates the room; otherwise an honest player does.
  if [ "$cheat" = idle ]; then
    cheater &
    c=$!
    sleep 3
    player ann 1 &
    a=$!
  else
    player ann 1 &
    a=$!
    sleep 3
    cheater &
    c=$!
  fi
  sleep 1
  player bob 2 &
  b=$!
  wait "$a" "$b" || true
  wait "$c" || true
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  refused="$(grep -ac 'refused' "$dir/server.log" || true)"
  counted="$(grep -aoE '[0-9]+ claims refused' "$dir/server.log" | head -1 || true)"
  python3 - "$dir" "$cheat" "$refused" "${counted:-}" <<'PY'
import json, sys, os
d, cheat, refused, counted = sys.argv[1:5]
def report(n):
    p = os.path.join(d, n + ".jsonl")
    return json.loads(open(p).readline()) if os.path.exists(p) and os.path.getsize(p) else None
c = json.loads(open(os.path.join(d, "cheat.json")).read() or "{}")
rows = []
for n in ("ann", "bob"):
    r = report(n)
    if not r:
        rows.append(f"{n}: no report")
        continue
    board = {row["name"]: row for row in r["gameOverBoard"]}
    ch = board.get("cheater")
    me = board.get(n, {})
    rows.append(f"{n}: cheater {'%d kills, score %d' % (ch['kills'], ch['score']) if ch else 'not on the board'}, "
                f"own deaths {me.get('deaths')}, master {r.get('master')}, {r['durationSeconds']:.0f} s")
print(f"{cheat:15s} tries {c.get('attempts')} (its own screen showed {c.get('ownScreenHits')} hits), "
      f"removed {c.get('removed')}{(' (' + c['reason'] + ')') if c.get('reason') else ''}; "
      f"referee log lines {refused}{(', ' + counted) if counted else ''}; " + "; ".join(rows))
PY
done
echo "logs in $work"
