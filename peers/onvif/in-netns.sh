#!/bin/sh
# Runs a command inside a private network namespace whose only interface is
# loopback, set up to carry multicast, so that discovery tests neither see
# nor disturb the machine's network. Where this machine permits no network
# namespace, prints the reason and exits 77, which the tests count as skipped.
set -u
PATH="$PATH:/usr/sbin:/sbin"
if [ "${IN_PRIVATE_NETNS:-}" != 1 ]; then
    # As root a plain network namespace; otherwise one inside a user namespace.
    for flags in -n -rn; do
        if unshare $flags true 2>/dev/null; then
            IN_PRIVATE_NETNS=1 exec unshare $flags "$0" "$@"
        fi
    done
    echo "SKIP: this machine permits no private network namespace ($(unshare -n true 2>&1 | head -n 1))"
    exit 77
fi
if ! out=$(ip link set lo up multicast on 2>&1 && ip route add 224.0.0.0/4 dev lo src 127.0.0.1 2>&1); then
    echo "SKIP: the private network namespace cannot carry multicast on loopback ($out)"
    exit 77
fi
exec "$@"
