#!/usr/bin/python3
"""The browser build in real headless Chromium: the title, WebGL, touches, stored settings, offline.

    browser_test.py --site DIR --desktop EXE [--out DIR]

Serves DIR (tools/web/build-site's folder) on a free port of 127.0.0.1, drives Chromium over the
DevTools protocol (tests/web/browser.py) and checks, in order: the title shows and looks like the
desktop's headless screenshot of the same scene and size; WebGL draws it (the renderer is not
null); a touch on the play button leads to "Home"; a drag carries an item; the music switch stays
off after a reload (and the browser's back button closes the settings, then goes to the title); with the server stopped, a reload still plays (the service worker's copy).
Ends with one line, "browser test: passed ..." or "browser test: FAILED ...". Pictures and the
page's log are kept in --out for a look.
"""
import argparse
import base64
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, BrowserError, die_with_parent  # noqa: E402

W, H = 1280, 720

# How near the browser's title must be to the desktop's. The two draw the same pictures (the same
# SVG renderer makes them at the same sizes) through different back ends: the desktop's software
# copy and WebGL's filtered texture sampling place edges differently by up to a pixel, and the
# text's and outlines' anti-aliasing differs, and the play button pulses (the two pictures catch it
# at slightly different sizes); measured, that is a mean difference of 0.7 levels in 255 with 0.6%
# of the pixels far apart. The limits leave room for a slower machine catching other moments of
# the title's animation, and are still far below a wrong picture: a missing play button alone is
# about 5% of the pixels far apart, an empty, black or half-drawn page most of them.
MAX_MEAN_DIFF = 6.0      # mean absolute difference per channel, of 255
MAX_FAR_SHARE = 0.02     # share of pixels with a channel more than FAR_LEVELS apart
FAR_LEVELS = 64

COMPARE_JS = """
(async function (a, b, far) {
  function load(src) {
    return new Promise(function (ok, bad) {
      var i = new Image(); i.onload = function () { ok(i); }; i.onerror = bad; i.src = src;
    });
  }
  var ia = await load('data:image/png;base64,' + a), ib = await load('data:image/png;base64,' + b);
  if (ia.width !== ib.width || ia.height !== ib.height)
    return {error: 'sizes differ: ' + ia.width + 'x' + ia.height + ' and ' + ib.width + 'x' + ib.height};
  function pixels(img) {
    var c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
    var g = c.getContext('2d'); g.drawImage(img, 0, 0);
    return g.getImageData(0, 0, img.width, img.height).data;
  }
  var pa = pixels(ia), pb = pixels(ib), sum = 0, farCount = 0, n = pa.length / 4;
  for (var i = 0; i < pa.length; i += 4) {
    var m = 0;
    for (var k = 0; k < 3; k++) { var d = Math.abs(pa[i + k] - pb[i + k]); sum += d; if (d > m) m = d; }
    if (m > far) farCount++;
  }
  return {mean: sum / (3 * n), far: farCount / n};
})(%s, %s, %d)
"""


class Failed(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failed(what)


class Server:
    def __init__(self, site):
        here = os.path.dirname(os.path.abspath(__file__))
        serve = os.path.join(here, "..", "..", "tools", "web", "serve.py")
        self.proc = subprocess.Popen(["/usr/bin/python3", serve, "--dir", site, "--port", "0", "--quiet"],
                                     stdout=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
        line = self.proc.stdout.readline().split()
        if len(line) < 2:
            self.stop()
            raise Failed("the server did not start")
        self.url = line[1]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def desktop_title(exe, out):
    path = os.path.join(out, "desktop-title.png")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    r = subprocess.run([exe, "--headless", "--scene", "Start", "--size", f"{W}x{H}", "--frames", "60",
                        "--screenshot", path], env=env, capture_output=True, text=True)
    check(r.returncode == 0, f"the desktop's title screenshot failed: {r.stderr.strip()[-300:]}")
    with open(path, "rb") as f:
        return f.read()


def dump(b):
    return json.loads(b.evaluate("pretendPlay.dump()"))


def position(d, path):
    for o in d["objects"]:
        if o["path"] == path:
            return o["position"]
    return None


def wait_scene(b, name, timeout=60):
    try:
        b.wait_for(f"window.pretendPlay && pretendPlay.firstFrameAt() && pretendPlay.scene() === {json.dumps(name)}",
                   timeout, f'the scene "{name}"')
    except BrowserError as e:
        try:
            now = b.evaluate("window.pretendPlay ? pretendPlay.scene() : '(no game on the page)'")
        except BrowserError:
            now = "(the page does not answer)"
        raise Failed(f"{e} (the page shows {now!r})")


def click(b, path, timeout=10):
    """A tap on the middle of a UI element, once it has stopped moving (a screen's elements come in)."""
    expr = f"pretendPlay.uiRect({json.dumps(path)})"
    r = b.wait_for(expr, timeout, f"the element {path} on screen")
    deadline = time.time() + timeout
    while time.time() < deadline:  # still when its middle stays put (a pulsing button's does)
        time.sleep(0.25)
        again = b.evaluate(expr)
        if again and abs(again["x"] + again["w"] / 2 - r["x"] - r["w"] / 2) < 3 and \
                abs(again["y"] + again["h"] / 2 - r["y"] - r["h"] / 2) < 3:
            break
        r = again or r
    if os.environ.get("PP_BROWSER_TEST_TRACE"):
        print(f"click {path} at {r}", file=sys.stderr)
    b.tap(r["x"] + r["w"] / 2, r["y"] + r["h"] / 2)


def run(a, notes):
    os.makedirs(a.out, exist_ok=True)
    shot = desktop_title(a.desktop, a.out)
    server = Server(a.site)
    try:
        with Browser(W, H) as b:
            try:
                steps(b, server, shot, a.out, notes)
            finally:
                with open(os.path.join(a.out, "page-log.txt"), "w") as f:
                    for e in b.events:
                        if e.get("method") == "Runtime.consoleAPICalled":
                            f.write(" ".join(str(x.get("value", x.get("description", ""))) for x in e["params"]["args"]) + "\n")
                        elif e.get("method") == "Runtime.exceptionThrown":
                            f.write("exception: " + json.dumps(e["params"]["exceptionDetails"])[:2000] + "\n")
                try:
                    with open(os.path.join(a.out, "last.png"), "wb") as f:
                        f.write(b.screenshot())
                except Exception:
                    pass
    finally:
        server.stop()


def steps(b, server, desktop_png, out, notes):
    # The title, drawn with WebGL, as the desktop draws it.
    b.navigate(server.url)
    wait_scene(b, "Start", 120)
    renderer = b.evaluate("pretendPlay.renderer()")
    check(renderer, "no WebGL renderer: the page draws nothing")
    notes.append(f"renderer {renderer.split('(')[0].strip() or renderer}")
    # The game opened its sound device (Web Audio; this browser lets it start without a gesture).
    check(b.evaluate("!!(Module.SDL2 && Module.SDL2.audioContext)"), "the game opened no sound device")
    time.sleep(1.0)  # the desktop's picture is one second in
    web_png = b.screenshot()
    with open(os.path.join(out, "web-title.png"), "wb") as f:
        f.write(web_png)
    diff = b.evaluate(COMPARE_JS % (json.dumps(base64.b64encode(web_png).decode()),
                                    json.dumps(base64.b64encode(desktop_png).decode()), FAR_LEVELS), await_promise=True)
    check(diff and "error" not in diff, f"title pictures not compared: {diff}")
    check(diff["mean"] <= MAX_MEAN_DIFF and diff["far"] <= MAX_FAR_SHARE,
          f"the title differs from the desktop's: mean {diff['mean']:.2f} (at most {MAX_MEAN_DIFF}), "
          f"{diff['far'] * 100:.2f}% far apart (at most {MAX_FAR_SHARE * 100:.0f}%)")
    notes.append(f"title vs desktop mean {diff['mean']:.2f}, {diff['far'] * 100:.2f}% far")

    # The service worker has the build once it controls the page.
    b.wait_for("navigator.serviceWorker && navigator.serviceWorker.controller !== null", 60, "the service worker")

    # A touch on the play button: through the loading screen into "Home".
    click(b, "Menu/SafeArea/PlayArea/PlayBtn")
    wait_scene(b, "Home", 60)
    time.sleep(1.5)  # the room settles (its items' first placing)

    # A drag carries the ball across the floor.
    item = "Room/Ball"
    before = position(dump(b), item)
    check(before, f"no {item} in the dump")
    start = b.evaluate(f"pretendPlay.worldToPage({before[0]}, {before[1]})")
    b.drag(start["x"], start["y"], start["x"] + 260, start["y"] - 120)
    time.sleep(1.5)
    after = position(dump(b), item)
    moved = ((after[0] - before[0]) ** 2 + (after[1] - before[1]) ** 2) ** 0.5
    check(moved > 0.5, f"the drag did not carry {item}: {before[:2]} -> {after[:2]}")
    notes.append(f"ball carried {moved:.1f} units")

    # The music switch off, stored, and still off after a reload.
    click(b, "SettingsUI/SafeArea/SettingsButton")
    time.sleep(0.5)
    click(b, "SettingsUI/Popup/Panel/MusicRow/MusicToggle")
    b.wait_for("(function(){var t = pretendPlay.storedFile('settings.json');"
               "return t && JSON.parse(t).ints.Music === 0 && !pretendPlay.storage().busy "
               "&& pretendPlay.storage().syncs > 0;})()", 10, "the music setting stored")
    # The browser's back button is the game's back key: it closes the popup, then leaves the room.
    b.evaluate("history.back()")
    time.sleep(0.6)
    b.evaluate("history.back()")
    wait_scene(b, "Start", 30)
    notes.append("back button to the title")

    b.reload()
    wait_scene(b, "Start", 60)
    music = dump(b)["settings"].get("Music")
    check(music == 0, f"after a reload the music setting is {music}, not 0 (off)")

    # No server: the page, its code and its content come from the service worker's copy.
    server.stop()
    b.reload()
    wait_scene(b, "Start", 60)
    click(b, "Menu/SafeArea/PlayArea/PlayBtn")
    wait_scene(b, "Home", 60)
    notes.append("offline reload plays")


def main():
    # Stopped from outside (a time limit, Ctrl-C): the clean-up still runs (the browser, the server).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--desktop", required=True)
    ap.add_argument("--out", default=None)
    a = ap.parse_args()
    a.out = a.out or tempfile.mkdtemp(prefix="pp-browser-test-")
    notes = []
    t0 = time.time()
    try:
        run(a, notes)
    except (Failed, BrowserError, OSError) as e:
        print(f"browser test: FAILED: {e} (pictures and the page's log in {a.out})")
        return 1
    print(f"browser test: passed in {time.time() - t0:.0f} s ({'; '.join(notes)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
