"""Headless Chromium driven over the DevTools protocol, for the browser test and the benchmarks.

Debian's chromium, its own temporary profile, SwiftShader for WebGL (a CPU rasteriser: the only GPU
a machine without one has); Debian's python3-websocket talks to it. Everything started here is
stopped by close(), also when a step fails (use it as a context manager).
"""
import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

import websocket

CHROMIUM = os.environ.get("PP_CHROMIUM", "/usr/bin/chromium")


def die_with_parent():
    """For a child process: end it (SIGTERM) when the process that started it ends, however that
    ends (a test killed at its time limit cannot run its clean-up)."""
    import ctypes
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class BrowserError(RuntimeError):
    pass


class Browser:
    def __init__(self, width=1280, height=720, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="pp-chromium-")
        self.proc = None
        self.ws = None
        self.next_id = 0
        self.events = []
        args = [CHROMIUM, "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0", "--no-first-run",
                "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--mute-audio", "--autoplay-policy=no-user-gesture-required",
                f"--window-size={width},{height}", *extra_args, "about:blank"]
        try:
            self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL, start_new_session=True,
                                         preexec_fn=die_with_parent)
            port = self._devtools_port()
            self.ws = websocket.create_connection(self._page_socket(port), timeout=60, suppress_origin=True)
            self.width, self.height = width, height
            self.send("Page.enable")
            self.send("Runtime.enable")
            self.metrics(width, height)
        except BaseException:
            self.close()
            raise

    # ---- start and stop ------------------------------------------------------------------------
    def _devtools_port(self):
        path = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise BrowserError(f"chromium ended at start (status {self.proc.returncode})")
            try:
                with open(path) as f:
                    line = f.readline().strip()
                if line:
                    return int(line)
            except (OSError, ValueError):
                pass
            time.sleep(0.1)
        raise BrowserError("chromium did not open its DevTools port within 30 s")

    def _page_socket(self, port):
        import urllib.request
        deadline = time.time() + 15
        while time.time() < deadline:
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=5) as r:
                    for t in json.load(r):
                        if t.get("type") == "page":
                            return t["webSocketDebuggerUrl"]
            except OSError:
                pass
            time.sleep(0.1)
        raise BrowserError("chromium shows no page to drive")

    def close(self):
        if self.ws:
            try:
                self.ws.close()
            except Exception:
                pass
            self.ws = None
        if self.proc and self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
                self.proc.wait(timeout=10)
            except (subprocess.TimeoutExpired, ProcessLookupError):
                try:
                    os.killpg(self.proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- the protocol --------------------------------------------------------------------------
    def send(self, method, **params):
        self.next_id += 1
        mid = self.next_id
        self.ws.send(json.dumps({"id": mid, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == mid:
                if "error" in msg:
                    raise BrowserError(f"{method}: {msg['error'].get('message')}")
                return msg.get("result", {})
            if "method" in msg:
                self.events.append(msg)

    def evaluate(self, expression, await_promise=False):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            text = d.get("exception", {}).get("description") or d.get("text")
            raise BrowserError(f"{expression[:60]}: {text}")
        return r.get("result", {}).get("value")

    def wait_for(self, expression, timeout=60, what=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                v = self.evaluate(expression)
            except BrowserError:
                v = None
            if v:
                return v
            time.sleep(0.05)
        raise BrowserError(f"waited {timeout} s for {what or expression}")

    def metrics(self, width, height, scale=1):
        self.width, self.height = width, height
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=False)
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def navigate(self, url):
        self.send("Page.navigate", url=url)

    def reload(self):
        """Reloads the page and returns once the new one has replaced it (not its old self)."""
        self.evaluate("window.__ppOldPage = true")
        self.send("Page.reload", ignoreCache=False)
        self.wait_for("!window.__ppOldPage", 60, "the page to reload")

    def screenshot(self):
        """The page's picture as PNG bytes."""
        return base64.b64decode(self.send("Page.captureScreenshot", format="png")["data"])

    # ---- touches (CSS pixels from the top left) --------------------------------------------------
    def touch(self, kind, x=None, y=None):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.send("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, x, y, hold=0.08):
        self.touch("touchStart", x, y)
        time.sleep(hold)
        self.touch("touchEnd")

    def drag(self, x0, y0, x1, y1, seconds=0.6, steps=20):
        self.touch("touchStart", x0, y0)
        time.sleep(0.1)
        for i in range(1, steps + 1):
            k = i / steps
            self.touch("touchMove", x0 + (x1 - x0) * k, y0 + (y1 - y0) * k)
            time.sleep(seconds / steps)
        time.sleep(0.1)
        self.touch("touchEnd")
