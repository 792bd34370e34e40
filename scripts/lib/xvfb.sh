# Starts a virtual X server (Xvfb) on the first free display number from
# $1 (default 99), 1280x800, without TCP, and waits until its socket is
# there. Sets DISPLAY and XVFB_PID; stop_xvfb stops it.
# Usage: . scripts/lib/xvfb.sh; start_xvfb [FIRST_NUMBER]; trap stop_xvfb EXIT

XVFB_PID=

start_xvfb() {
  local n=${1:-99}
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do
    n=$((n + 1))
  done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  local i=0
  while [ ! -e "/tmp/.X11-unix/X${n}" ] && [ "$i" -lt 50 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  if [ ! -e "/tmp/.X11-unix/X${n}" ]; then
    echo "Xvfb did not start on :$n" >&2
    return 1
  fi
  export DISPLAY=":$n"
}

stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}
