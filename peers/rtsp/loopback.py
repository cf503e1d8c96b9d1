"""What the stand-ins of this folder share: a listening socket on a free
loopback port, announced as "READY <port>" on stdout."""
import socket


def listen(announce=True):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    port = listener.getsockname()[1]
    if announce:
        print("READY %d" % port, flush=True)
    return listener, port
