#!/usr/bin/python3
"""A TCP relay between the viewer and the loopback camera that can fail.

  tcp_proxy.py <target port> [--drop-first N]

Relays every connection to 127.0.0.1:<target port> (closing it when nothing
listens there); with --drop-first the
first N connections are closed as soon as they are accepted (a camera that
answers only at the second attempt). Writes "READY <port>" on
stdout when it listens. Commands on stdin, one per line, each answered with
"OK <command>":
  stall    stop relaying in both directions (connections stay open)
  resume   relay again, with what was held back
  cut      close every relayed connection (new ones are still relayed)
  refuse   close new connections at once, from now on
  accept   relay new connections again
End of stdin stops it.
"""
import selectors
import socket
import sys

import loopback


def main():
    target = int(sys.argv[1])
    drop = 0
    if "--drop-first" in sys.argv:
        drop = int(sys.argv[sys.argv.index("--drop-first") + 1])
    refusing = False
    listener, _ = loopback.listen()
    selector = selectors.DefaultSelector()
    selector.register(listener, selectors.EVENT_READ)
    selector.register(sys.stdin, selectors.EVENT_READ)
    peer = {}
    stalled = False

    def close(conn):
        for c in (conn, peer.get(conn)):
            if c is None:
                continue
            try:
                selector.unregister(c)
            except (KeyError, ValueError):
                pass
            peer.pop(c, None)
            c.close()

    def set_reading(enabled):
        for c in list(peer):
            try:
                if enabled:
                    selector.register(c, selectors.EVENT_READ)
                else:
                    selector.unregister(c)
            except (KeyError, ValueError):
                pass

    while True:
        for key, _ in selector.select():
            conn = key.fileobj
            if conn is sys.stdin:
                line = sys.stdin.readline()
                if not line:
                    return 0
                command = line.strip()
                if command == "stall" and not stalled:
                    stalled = True
                    set_reading(False)
                elif command == "resume" and stalled:
                    stalled = False
                    set_reading(True)
                elif command == "refuse":
                    refusing = True
                elif command == "accept":
                    refusing = False
                elif command == "cut":
                    for c in list(peer):
                        if c in peer:
                            close(c)
                print("OK " + command, flush=True)
            elif conn is listener:
                client, _ = listener.accept()
                if drop > 0 or refusing:
                    drop = max(0, drop - 1)
                    client.close()
                    continue
                try:
                    upstream = socket.create_connection(("127.0.0.1", target))
                except OSError:
                    # the camera behind is down: as if it refused
                    client.close()
                    continue
                peer[client] = upstream
                peer[upstream] = client
                if not stalled:
                    selector.register(client, selectors.EVENT_READ)
                    selector.register(upstream, selectors.EVENT_READ)
            elif conn in peer:
                try:
                    data = conn.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    close(conn)
                    continue
                try:
                    peer[conn].sendall(data)
                except OSError:
                    close(conn)


if __name__ == "__main__":
    sys.exit(main())
