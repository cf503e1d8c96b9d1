#!/usr/bin/env bash
# Starts a simulated module on a pseudo-terminal, a test camera on the
# loopback RTSP server, and the viewer beside them. Choose the simulated
# module's port (preselected) in the Connect dialog to see its targets move;
# closing the viewer ends the demo, the module and the camera.
#   scripts/demo.sh [BUILD-DIR]
set -euo pipefail

BUILD=${1:-build}
SIM="$BUILD/sim/vrd5300sim"
VIEWER="$BUILD/vistrel/vistrel"
for program in "$SIM" "$VIEWER"; do
  if [ ! -x "$program" ]; then
    echo "demo: $program is missing; build first (make build)" >&2
    exit 1
  fi
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "demo: the viewer needs a display (DISPLAY is not set)" >&2
  exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-demo.XXXXXX")
LINK="$WORK/ttyVRD5300"
SIM_PID=""
VIEWER_PID=""
CAMERA_PID=""
stop() {
  if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  stop "$VIEWER_PID"
  stop "$CAMERA_PID"
  stop "$SIM_PID"
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$SIM" --standalone --link "$LINK" > "$WORK/sim.out" &
SIM_PID=$!

# The module is ready once it has printed its port and made the link.
for _ in $(seq 1 100); do
  if [ -L "$LINK" ] && grep -q '^PORT ' "$WORK/sim.out"; then
    break
  fi
  if ! kill -0 "$SIM_PID" 2>/dev/null; then
    echo "demo: the simulated module did not start" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -L "$LINK" ]; then
  echo "demo: the simulated module did not come up" >&2
  exit 1
fi

# The test camera runs until its input closes, which the demo's end does.
# Without it the demo still runs: the camera is an extra.
CAMERA="$(cd "$(dirname "$0")/.." && pwd)/peers/rtsp/rtsp_server.py"
mkfifo "$WORK/camera.in"
exec 3<>"$WORK/camera.in"
/usr/bin/python3 "$CAMERA" < "$WORK/camera.in" > "$WORK/camera.out" 2> "$WORK/camera.err" &
CAMERA_PID=$!
CAMERA_PORT=""
for _ in $(seq 1 200); do
  CAMERA_PORT=$(sed -n 's/^READY //p' "$WORK/camera.out")
  [ -n "$CAMERA_PORT" ] && break
  kill -0 "$CAMERA_PID" 2>/dev/null || break
  sleep 0.05
done

echo "demo: simulated module on $(sed -n 's/^PORT //p' "$WORK/sim.out") (also $LINK)"
echo "demo: in the viewer press Connect and choose $LINK"
if [ -n "$CAMERA_PORT" ]; then
  echo "demo: test camera at rtsp://127.0.0.1:$CAMERA_PORT/test"
  echo "demo: in the camera dock choose \"choose network camera...\", Add, name it, enter that address, Ok, Connect"
else
  echo "demo: the test camera did not start ($(head -c 300 "$WORK/camera.err")); the viewer runs without it" >&2
  stop "$CAMERA_PID"
  CAMERA_PID=""
fi
# The chooser lists the simulated module first; pseudo-terminals are not
# enumerated by the system.
# Started in the background so that an interrupt of the demo reaches the
# trap at once and ends both programs.
VISTREL_EXTRA_PORTS="$LINK" "$VIEWER" 3>&- &
VIEWER_PID=$!
status=0
wait "$VIEWER_PID" || status=$?
VIEWER_PID=""
exit "$status"
