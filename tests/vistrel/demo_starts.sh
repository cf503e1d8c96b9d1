#!/usr/bin/env bash
# `make demo` under a virtual display: the simulated module, the test camera
# and the viewer start, the camera answers RTSP at the address the demo
# prints, and ending the demo ends all three and removes the module's link.
#   demo_starts.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
SRC=$1
BUILD=$2
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT

# The child of $1 whose program is $2, from /proc (no process tools needed).
child() {
  local f pid comm state ppid rest
  for f in /proc/[0-9]*/stat; do
    read -r pid comm state ppid rest < "$f" 2>/dev/null || continue
    if [ "$ppid" = "$1" ] && [ "$comm" = "($2)" ]; then
      echo "$pid"
      return
    fi
  done
}

"$SRC/scripts/demo.sh" "$BUILD" > "$OUT" 2>&1 &
DEMO=$!

viewer=""
for _ in $(seq 1 200); do
  viewer=$(child "$DEMO" vistrel)
  [ -n "$viewer" ] && break
  kill -0 "$DEMO" 2>/dev/null || { cat "$OUT"; echo "demo ended early" >&2; exit 1; }
  sleep 0.05
done
[ -n "$viewer" ] || { cat "$OUT"; echo "the viewer did not start" >&2; kill "$DEMO"; exit 1; }
sim=$(child "$DEMO" vrd5300sim)
[ -n "$sim" ] || { cat "$OUT"; echo "the simulated module is not running" >&2; kill "$DEMO"; exit 1; }
camera=$(child "$DEMO" python3)
[ -n "$camera" ] || { cat "$OUT"; echo "the test camera is not running" >&2; kill "$DEMO"; exit 1; }
address=$(sed -n 's/^demo: test camera at \(rtsp:.*\)$/\1/p' "$OUT")
port=${address#rtsp://127.0.0.1:}
port=${port%%/*}
[ -n "$port" ] || { cat "$OUT"; echo "no camera address printed" >&2; kill "$DEMO"; exit 1; }
# An RTSP OPTIONS request, from bash alone.
exec 4<>"/dev/tcp/127.0.0.1/$port"
printf 'OPTIONS %s RTSP/1.0\r\nCSeq: 1\r\n\r\n' "$address" >&4
read -r -t 10 answer <&4 || true
exec 4>&-
case "$answer" in
  "RTSP/1.0 200"*) ;;
  *) cat "$OUT"; echo "the test camera answered: $answer" >&2; kill "$DEMO"; exit 1 ;;
esac
link=$(sed -n 's/^demo: .*(also \(.*\))$/\1/p' "$OUT")
[ -L "$link" ] || { cat "$OUT"; echo "no link to the module's port" >&2; kill "$DEMO"; exit 1; }

# The viewer plays its splash and shows its window; it must still be there.
sleep 2
kill -0 "$viewer" || { cat "$OUT"; echo "the viewer died" >&2; exit 1; }

kill -TERM "$DEMO"
wait "$DEMO" || true
for pid in "$viewer" "$sim" "$camera"; do
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "process $pid outlived the demo" >&2
    kill -KILL "$pid"
    exit 1
  fi
done
[ ! -e "$link" ] || { echo "the link outlived the demo" >&2; exit 1; }
echo "demo started and ended cleanly"
