"""What the stand-ins of this folder share: a listening socket on a free
loopback port, announced as "READY <port>" on stdout, and the loop that
serves its connections until stdin ends."""
import selectors
import socket
import sys


def listen(announce=True):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    port = listener.getsockname()[1]
    if announce:
        print("READY %d" % port, flush=True)
    return listener, port


def serve(listener, received, closed=lambda conn: None):
    """Accepts every connection and hands what each sends to
    received(conn, data); a connection that ends is told to closed(conn) and
    closed. Returns 0 when stdin ends."""
    selector = selectors.DefaultSelector()
    selector.register(listener, selectors.EVENT_READ)
    selector.register(sys.stdin, selectors.EVENT_READ)
    while True:
        for key, _ in selector.select():
            if key.fileobj is sys.stdin:
                if not sys.stdin.readline():
                    return 0
            elif key.fileobj is listener:
                conn, _ = listener.accept()
                selector.register(conn, selectors.EVENT_READ)
            else:
                conn = key.fileobj
                data = conn.recv(4096)
                if not data:
                    selector.unregister(conn)
                    closed(conn)
                    conn.close()
                    continue
                received(conn, data)
