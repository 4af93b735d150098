# Sourced by the benchmark scripts that need a display: start_xvfb starts a virtual X server on a
# free display number and exports DISPLAY when there is no display (X or Wayland) and Xvfb is
# installed; stop_xvfb stops it (call it from the script's EXIT trap). XVFB_STARTED says whether
# one was started.
xvfb_pid=
XVFB_STARTED=
start_xvfb() {
  [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v Xvfb >/dev/null || return 0
  local n
  for n in $(seq 90 190); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      XVFB_STARTED=1
      return 0
    fi
    xvfb_pid=
  done
}
stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}
