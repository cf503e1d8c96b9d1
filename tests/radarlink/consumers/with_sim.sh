#!/bin/sh
# with_sim.sh SIM PROGRAM [ARGS...]: runs PROGRAM [ARGS...] PORT against a
# simulated module reachable under a stable link name PORT.
sim="$1"; shift
link=$(mktemp -u "${TMPDIR:-/tmp}/vrd5300sim.XXXXXX")
"$sim" --standalone --link "$link" >/dev/null &
pid=$!
i=0
while [ ! -e "$link" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
"$@" "$link"
rc=$?
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $rc
