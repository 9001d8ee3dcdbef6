"""A public match played from a phone's browser with touches: arena-server
serves the web game, headless Chromium opens it as a phone (touch screen,
portrait), a touch on Find Match takes it into a match with a headless
desktop `arena` and the bots, touches on the left and right of the screen
play it to the game-over screen, and the browser's match report (written to
its console) agrees with the desktop player's.

Usage: match_test.py ARENA_SERVER ARENA PAGE_DIR OUT_DIR"""
import json
import os
import pathlib
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from browser import Browser, distinct_colours  # noqa: E402

server_bin, arena_bin, page, out_dir = sys.argv[1], sys.argv[2], sys.argv[3], pathlib.Path(sys.argv[4])
out_dir.mkdir(parents=True, exist_ok=True)
home = pathlib.Path(tempfile.mkdtemp(prefix="arena-web-match-"))
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
# A short match with bots from the first second; the same rules for the
# players and the server's referee.
rules = {"online.startCreatingBotsAfter": "1", "match.gameLength": "20", "match.respawnTime": "1",
         "online.requiredPlayers": "3"}
rule_args = [a for k, v in rules.items() for a in ("--set", f"{k}={v}")]
env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"), XDG_DATA_HOME=str(home / "data"))
env.pop("ARENA_DATA_DIR", None)
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
    return ok


server = subprocess.Popen([server_bin, "--port", str(port), "--bind", "127.0.0.1", "--set", "server.webRoot=" + page]
                          + rule_args, stdout=open(home / "server.log", "w"), stderr=subprocess.STDOUT, env=env)
browser = desk = None
try:
    deadline = time.monotonic() + 20
    while True:  # the server listens once it answers on its web port
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            break
        except OSError:
            if time.monotonic() > deadline or server.poll() is not None:
                sys.exit("arena-server did not start; see " + str(home / "server.log"))
            time.sleep(0.1)
    width, height = 390, 844
    browser = Browser(width, height)
    query = "&".join(["name=Web", "matches=1", "report=/dev/stdout"] + [f"set={k}={v}" for k, v in rules.items()])
    browser.open(f"http://127.0.0.1:{port}/?{query}")
    check(browser.wait_for_console('scene "MainMenu" loaded', 120) is not None, "the served page reaches the menu")
    check(browser.wait_for_console("net: connected to the room service", 30) is not None,
          "the browser game connects to the server that served it")
    browser.pump(1)
    check(distinct_colours(browser.screenshot(out_dir / "web-match-menu.png")) > 40, "the menu is drawn")
    desk = subprocess.Popen([arena_bin, "--headless", "--server", f"127.0.0.1:{port}", "--name", "Desk",
                             "--find-match", "--autopilot", "--matches", "1", "--report", str(home / "desk.jsonl"),
                             "--data-dir", str(home / "desk")] + rule_args,
                            stdout=open(home / "desk.log", "w"), stderr=subprocess.STDOUT, env=env)
    # Find Match, where the portrait menu draws it (tests/web shows it).
    seen = len(browser.console)
    browser.tap(width * 0.5, height * 0.527)
    joined = browser.wait_for_console("joined room", 30, since=seen)
    check(joined is not None, "a touch on Find Match joins a public room")

    report = None
    shot = False
    deadline = time.monotonic() + 90
    step = 0
    while report is None and time.monotonic() < deadline:
        # Left half: the stick, pushed one way and the other; right half: fire.
        x = width * (0.15 if step % 2 else 0.3)
        browser.tap(x, height * 0.8, hold=0.4)
        browser.tap(width * 0.85, height * 0.8, hold=0.2)
        step += 1
        if step == 12 and not shot:
            shot = True
            check(distinct_colours(browser.screenshot(out_dir / "web-match.png")) > 40, "the match is drawn")
        for _, t in browser.console:
            if t.startswith('{"room"'):
                report = json.loads(t)
    check(report is not None, "the browser game plays the match to its end and reports it")
    browser.pump(0.5)
    browser.screenshot(out_dir / "web-game-over.png")
    desk.wait(timeout=60)
    desk_lines = (home / "desk.jsonl").read_text().splitlines() if (home / "desk.jsonl").exists() else []
    check(bool(desk_lines), "the desktop player reports the match")
    if report and desk_lines:
        theirs = json.loads(desk_lines[-1])
        for key in ("room", "map", "rankings", "gameOverBoard"):
            check(report[key] == theirs[key], f"both reports agree on {key}")
        check("Web" in report["rankings"] and "Desk" in report["rankings"], "both players are in the rankings")
    check(not browser.errors, f"no script errors ({browser.errors[:3]})")
finally:
    if browser:
        browser.close()
    if desk and desk.poll() is None:
        desk.kill()
    server.terminate()
    server.wait()
if failures:
    print("logs in " + str(home))
sys.exit(1 if failures else 0)
