#!/usr/bin/env bash
# `make demo` under a virtual display: the simulated module and the viewer
# start, and ending the demo ends both and removes the module's link.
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
link=$(sed -n 's/^demo: .*(also \(.*\))$/\1/p' "$OUT")
[ -L "$link" ] || { cat "$OUT"; echo "no link to the module's port" >&2; kill "$DEMO"; exit 1; }

# The viewer plays its splash and shows its window; it must still be there.
sleep 2
kill -0 "$viewer" || { cat "$OUT"; echo "the viewer died" >&2; exit 1; }

kill -TERM "$DEMO"
wait "$DEMO" || true
for pid in "$viewer" "$sim"; do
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
