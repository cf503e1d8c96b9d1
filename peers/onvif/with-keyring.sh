#!/bin/sh
# Runs a command in a private D-Bus session whose Secret Service is a
# gnome-keyring unlocked with a test password (in KEYRING_SESSION_PASSWORD),
# with HOME, the XDG folders and the temp folder in a fresh folder of their
# own, removed afterwards. Nothing
# of the user's own keyring, settings or session is reachable from inside.
set -eu
base=$(mktemp -d "${TMPDIR:-/tmp}/keyring-session.XXXXXX")
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$base/data" "$base/config" "$base/cache" "$base/runtime" "$base/tmp"
chmod 700 "$base/runtime"
export HOME="$base/home" XDG_DATA_HOME="$base/data" XDG_CONFIG_HOME="$base/config" \
    XDG_CACHE_HOME="$base/cache" XDG_RUNTIME_DIR="$base/runtime" TMPDIR="$base/tmp"
# No display: the keyring asks nobody, unless a test runs a prompter of its
# own (keyring_prompter.py), which answers with this password.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export KEYRING_SESSION_PASSWORD=keyring-session-test
rc=0
dbus-run-session -- sh -c '
    printf %s "$KEYRING_SESSION_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    if ! gdbus wait --session --timeout 30 org.freedesktop.secrets; then
        echo "with-keyring: the Secret Service did not appear on the session bus" >&2
        exit 1
    fi
    exec "$@"' with-keyring "$@" || rc=$?
exit $rc
