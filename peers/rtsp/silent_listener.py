#!/usr/bin/python3
"""Stand-ins for a network camera that does not work.

  silent_listener.py           accepts connections, reads what comes and never
                               answers (an address that does not answer)
  silent_listener.py --refuse  names a loopback port on which nothing listens
                               (a refused connection) and waits for stdin's end

Writes "READY <port>" on stdout when the port is in place. Ends with stdin.
"""
import selectors
import sys

import loopback


def main():
    refuse = "--refuse" in sys.argv[1:]
    listener, port = loopback.listen(announce=not refuse)
    if refuse:
        listener.close()
        print("READY %d" % port, flush=True)
        sys.stdin.read()
        return 0
    selector = selectors.DefaultSelector()
    selector.register(listener, selectors.EVENT_READ)
    selector.register(sys.stdin, selectors.EVENT_READ)
    clients = []
    while True:
        for key, _ in selector.select():
            if key.fileobj is sys.stdin:
                if not sys.stdin.readline():
                    return 0
            elif key.fileobj is listener:
                conn, _ = listener.accept()
                clients.append(conn)
                selector.register(conn, selectors.EVENT_READ)
            else:
                if not key.fileobj.recv(4096):
                    selector.unregister(key.fileobj)
                    key.fileobj.close()


if __name__ == "__main__":
    sys.exit(main())
