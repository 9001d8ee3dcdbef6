"""Figures of the web game in headless Chromium (software WebGL): the page's
weight (what a browser that accepts gzip transfers: the .gz siblings), the
time from opening the page to the main menu (median of RUNS fresh visits),
and the frame rate the game logs in a scene.

Usage: web_bench.py PAGE_DIR [RUNS] [SCENE]"""
import http.server
import pathlib
import re
import statistics
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "web"))
from browser import Browser  # noqa: E402

page_dir = pathlib.Path(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
scene = sys.argv[3] if len(sys.argv) > 3 else "Sandbox"


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=str(page_dir), **kwargs)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = f"http://127.0.0.1:{server.server_address[1]}/"

files = ["index.html", "arena.js", "arena.wasm", "arena.data"]
raw = {f: (page_dir / f).stat().st_size for f in files}
gz = {f: (page_dir / (f + ".gz")).stat().st_size for f in files}
print("page weight (bytes): " + ", ".join(f"{f} {raw[f]:,} ({gz[f]:,} gzip)" for f in files))
print(f"page total: {sum(raw.values()):,} bytes, {sum(gz.values()):,} bytes transferred with gzip")

times = []
for _ in range(runs):
    browser = Browser(390, 844)
    try:
        start = time.monotonic()
        browser.open(url)
        at = browser.wait_for_console('scene "MainMenu" loaded', 120)
        if at is None:
            sys.exit("the menu never loaded")
        times.append(at - start)
    finally:
        browser.close()
print(f"opening to menu: median {statistics.median(times):.2f} s over {runs} fresh visits "
      f"(min {min(times):.2f}, max {max(times):.2f}; from loopback, no network delay)")

browser = Browser(1280, 720, mobile=False)
try:
    browser.open(url + f"?scene={scene}&frame-stats=5")
    browser.wait_for_console("scene", 120)
    browser.pump(32)
    stats = [re.sub(r"^\w+\s+", "", t) for _, t in browser.console if re.match(r"^\w+\s+frames:", t)]
    for line in stats:
        print(f"scene {scene}: {line}")
    if not stats:
        print("no frame statistics; the console said: " + " | ".join(t for _, t in browser.console[-8:]))
finally:
    browser.close()
    server.shutdown()
