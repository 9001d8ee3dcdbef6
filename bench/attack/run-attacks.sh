#!/usr/bin/env bash
# Starts arena-server on loopback, replays every attack of arena-attack
# against it and prints the table; the server's log lines about refusals and
# cut-off peers follow it (three of each kind). Usage: bench/attack/run-attacks.sh [BUILD_DIR] [arena-attack options...]
set -euo pipefail
build="${1:-build}"
shift || true
log="$(mktemp /tmp/arena-attack-server.XXXXXX.log)"
# The attacks' rooms are no matches: the service's own bounds are measured
# without its referees (which would fill them with bots and start them).
"$build/apps/arena-server/arena-server" --port 0 --bind 127.0.0.1 --stats-interval 5 --set server.referee=false \
  2>"$log" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -aq "UDP port" "$log" && break; sleep 0.1; done
port="$(grep -ao 'UDP port [0-9]*' "$log" | awk '{print $3}')"
status=0
"$build/bench/attack/arena-attack" --server "127.0.0.1:$port" --pid "$server" --arena "$build/apps/arena/arena" "$@" ||
  status=$?
echo
echo "server log (abuse, cut-offs, stats):"
grep -aE "abuse|disconnect|dropping|cutting off|cut off|rooms hold|removed early" "$log" | grep -av "could not send" |
  awk '{ key = $0; gsub(/[0-9]+/, "", key); if (seen[key]++ < 3) print }' | head -60 || true
exit "$status"
