"""A public match between the web game in headless Chromium and a headless
desktop `arena`, both on autopilot, on an `arena-server` that serves the page
and takes the browser over WebSocket: the frame rate the browser game logs
during the match, its traffic (from its match report, which it writes to the
console) and whether the two reports agree.

Usage: web_match.py ARENA_SERVER ARENA PAGE_DIR [GAME_SECONDS]"""
import json
import os
import pathlib
import re
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "web"))
from browser import Browser  # noqa: E402

server_bin, arena_bin, page = sys.argv[1], sys.argv[2], sys.argv[3]
seconds = int(sys.argv[4]) if len(sys.argv) > 4 else 60
home = pathlib.Path(tempfile.mkdtemp(prefix="arena-web-match-"))
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
rules = {"online.startCreatingBotsAfter": "1", "match.gameLength": str(seconds), "match.respawnTime": "1",
         "online.requiredPlayers": "2"}
env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"), XDG_DATA_HOME=str(home / "data"))
env.pop("ARENA_DATA_DIR", None)
server = subprocess.Popen([server_bin, "--port", str(port), "--bind", "127.0.0.1", "--set", "server.webRoot=" + page]
                          + [a for k, v in rules.items() for a in ("--set", f"{k}={v}")],
                          stdout=open(home / "server.log", "w"), stderr=subprocess.STDOUT, env=env)
time.sleep(1.5)
query = "&".join(["name=Web", "find-match", "autopilot", "matches=1", "report=/dev/stdout", "frame-stats=5"]
                 + [f"set={k}={v}" for k, v in rules.items()])
browser = Browser(1280, 720, mobile=False)
desk = None
try:
    browser.open(f"http://127.0.0.1:{port}/?{query}")
    if browser.wait_for_console('scene "MainMenu" loaded', 120) is None:
        sys.exit("the page never reached the menu")
    desk = subprocess.Popen([arena_bin, "--headless", "--server", f"127.0.0.1:{port}", "--name", "Desk",
                             "--find-match", "--autopilot", "--matches", "1", "--report", str(home / "desk.jsonl"),
                             "--data-dir", str(home / "desk")] + [a for k, v in rules.items() for a in ("--set", f"{k}={v}")],
                            stdout=open(home / "desk.log", "w"), stderr=subprocess.STDOUT, env=env)
    if browser.wait_for_console('{"room"', seconds + 120) is None:
        sys.exit("the browser game wrote no match report")
    desk.wait(timeout=120)
    web_report = json.loads(next(t for _, t in browser.console if t.startswith('{"room"')))
    desk_report = json.loads((home / "desk.jsonl").read_text().splitlines()[-1])
    for _, t in browser.console:
        if re.match(r"^\w+\s+frames:.*scene Game", t):
            print("browser, in the match: " + re.sub(r"^\w+\s+", "", t))
    print("browser's traffic: " + json.dumps(web_report.get("traffic")))
    same = all(web_report[k] == desk_report[k] for k in ("room", "map", "rankings", "gameOverBoard"))
    print(f"reports agree (room, map, rankings, game-over board): {same}; rankings {web_report['rankings']}")
    print("script errors: " + str(browser.errors[:3]))
finally:
    browser.close()
    if desk and desk.poll() is None:
        desk.kill()
    server.terminate()
    server.wait()
