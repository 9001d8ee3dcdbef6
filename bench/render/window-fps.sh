#!/usr/bin/env bash
# Frame rate and CPU use of the game in real windows under Xvfb: the idle main
# menu, or N windowed clients playing one match (autopilot) on an arena-server.
# Every client runs on a core of its own and an X server of its own; the
# figures are the game's own --frame-stats lines (frames per second, work per
# frame, the process's CPU) and the X server's CPU over the same time.
#
#   bench/render/window-fps.sh [-b BUILD] [-c "9 10"] [-x 0-8] [-t SECONDS] menu|match N [-- ARENA ARGS...]
#
#   -b BUILD    build folder (default: build)
#   -c CORES    cores for the clients, one each (default "9 10")
#   -x CORES    cores for the X servers and arena-server (default 0-8)
#   -t SECONDS  seconds measured (default 30; a match measures from its start)
#
# Prints, per client, the frames lines of the measured time and the X
# server's CPU; logs stay in a folder under /tmp.
set -u
build=build cores="9 10" xcores=0-8 secs=30
while getopts "b:c:x:t:" opt; do
  case $opt in
    b) build=$OPTARG ;; c) cores=$OPTARG ;; x) xcores=$OPTARG ;; t) secs=$OPTARG ;;
    *) sed -n '2,17p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
mode=${1:-}
[ "$mode" = menu ] || [ "$mode" = match ] || { sed -n '2,17p' "$0"; exit 2; }
shift
clients=1
if [ "$mode" = match ]; then clients=${1:-1}; shift; fi
[ "${1:-}" = "--" ] && shift
arena=$build/apps/arena/arena server=$build/apps/arena-server/arena-server
[ -x "$arena" ] || { echo "window-fps: no $arena"; exit 2; }
out=$(mktemp -d "${TMPDIR:-/tmp}/window-fps-XXXXXX")
read -r -a core <<<"$cores"
[ "${#core[@]}" -ge "$clients" ] || { echo "window-fps: $clients clients need $clients cores in -c"; exit 2; }

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
pids=() xpids=()
cleanup() {
  for p in "${pids[@]}" ${spid:-}; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}" ${spid:-}; do wait "$p" 2>/dev/null; done
  for p in "${xpids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
}
trap cleanup EXIT

common=(--frame-stats 5)
if [ "$mode" = match ]; then
  port=$((20000 + RANDOM % 20000))
  taskset -c "$xcores" "$server" --port $port >"$out/server.log" 2>&1 & spid=$!
  sleep 0.5
  common+=(--server 127.0.0.1:$port --find-match --autopilot --set online.requiredPlayers=4
           --set online.startCreatingBotsAfter=4 --set online.minBotCreationTime=0.3
           --set online.maxBotCreationTime=0.6 --set match.gameLength=$((secs + 30)))
fi
for ((i = 0; i < clients; ++i)); do
  disp=""
  for n in $(seq 130 200); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { disp=$n; break; }; done
  taskset -c "$xcores" Xvfb ":$disp" -screen 0 1280x720x24 -nolisten tcp >"$out/xvfb$i.log" 2>&1 & xpids+=($!)
  sleep 1
  DISPLAY=":$disp" SDL_AUDIODRIVER=dummy taskset -c "${core[$i]}" "$arena" --data-dir "$out/data$i" --name "Fps$i" \
    "${common[@]}" "$@" >"$out/game$i.log" 2>&1 & pids+=($!)
  sleep 1
done
# A match is measured from the moment every client shows it.
if [ "$mode" = match ]; then
  for ((w = 0; w < 60; ++w)); do
    all=1
    for ((i = 0; i < clients; ++i)); do grep "frames:" "$out/game$i.log" | grep -vq "scene MainMenu\|scene LoadingScreen" || all=0; done
    [ $all = 1 ] && break
    sleep 1
  done
else
  sleep 6
fi
mark=()
for ((i = 0; i < clients; ++i)); do mark+=($(wc -l <"$out/game$i.log")); done
x0=()
for p in "${xpids[@]}"; do x0+=($(cpu_ticks "$p")); done
sleep "$secs"
tck=$(getconf CLK_TCK)
for ((i = 0; i < clients; ++i)); do
  x1=$(cpu_ticks "${xpids[$i]}")
  echo "client $i (core ${core[$i]}):"
  tail -n +"$((mark[i] + 1))" "$out/game$i.log" | grep "frames:" | sed 's/^.*frames:/  frames:/'
  echo "  X server cpu $(echo "scale=1; ($x1 - ${x0[$i]}) * 100 / $tck / $secs" | bc)%"
done
grep -h "renderer" "$out"/game*.log | sort | uniq -c | sed 's/^/  /'
echo "logs in $out"
