"""The web game in headless Chromium, as a phone opens it: the page loads to
the main menu with no script error, draws it, fills the screen in portrait
and after turning to landscape, connects to /ws of the host that served it
with the "arena" subprotocol, and finds its preference store again after a
reload (kept in the browser's storage); and its physics, with 32-bit
pointers, lets the sandbox's boxes come to rest where they do on desktop.

Usage: menu_test.py PAGE_DIR OUT_DIR  (screenshots go to OUT_DIR)."""
import http.server
import pathlib
import sys
import threading

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from browser import Browser, distinct_colours  # noqa: E402

page_dir, out_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
out_dir.mkdir(parents=True, exist_ok=True)
socket_requests = []


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=str(page_dir), **kwargs)

    def do_GET(self):
        if self.path == "/ws":
            socket_requests.append(dict(self.headers))
            self.send_error(404)  # no service here: the game keeps trying
            return
        super().do_GET()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = f"http://127.0.0.1:{server.server_address[1]}/"
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def canvas_fills(browser, width, height):
    size = browser.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
    return size == [width, height], size


browser = Browser(390, 844)
try:
    browser.open(url)
    menu = browser.wait_for_console('scene "MainMenu" loaded', 90)
    check(menu is not None, "the page reaches the main menu")
    browser.pump(1.5)
    check(not browser.errors, f"no script errors ({browser.errors[:3]})")
    check(any("First opening" in t for _, t in browser.console), "a first visit starts a new store")
    shot = browser.screenshot(out_dir / "web-menu-portrait.png")
    check(distinct_colours(shot) > 40, "the portrait menu is drawn")
    ok, size = canvas_fills(browser, 390, 844)
    check(ok, f"the canvas fills the portrait screen ({size})")

    browser.resize(844, 390)
    browser.pump(1.5)
    ok, size = canvas_fills(browser, 844, 390)
    check(ok, f"the canvas fills the screen turned to landscape ({size})")
    check(distinct_colours(browser.screenshot(out_dir / "web-menu-landscape.png")) > 40, "the landscape menu is drawn")

    browser.pump(2)
    check(any(r.get("Upgrade", "").lower() == "websocket" and "arena" in r.get("Sec-WebSocket-Protocol", "")
              for r in socket_requests), "the game opens a WebSocket to /ws of its host, subprotocol arena")

    seen = len(browser.console)
    browser.call("Page.reload")
    again = browser.wait_for_console('scene "MainMenu" loaded', 90, since=seen)
    check(again is not None, "the reloaded page reaches the main menu")
    check(any("Loaded the stored settings" in t for _, t in browser.console[seen:]),
          "the reloaded page finds its store in the browser's storage")

    seen = len(browser.console)
    browser.open(url + "?scene=Sandbox&seed=1")
    rests = [browser.wait_for_console(f"{box} rests at ({x}, 0.51)", 30, since=seen)
             for box, x in (("box1", -4), ("box2", -2.5), ("box3", -1))]
    check(all(rests), "the sandbox's boxes land on the platform and rest where they do on desktop")
finally:
    browser.close()
    server.shutdown()

sys.exit(1 if failures else 0)
