#!/usr/bin/python3
"""Stand-ins for a network camera that does not work.

  silent_listener.py           accepts connections, reads what comes and never
                               answers (an address that does not answer)
  silent_listener.py --refuse  names a loopback port on which nothing listens
                               (a refused connection) and waits for stdin's end

Writes "READY <port>" on stdout when the port is in place. Ends with stdin.
"""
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
    # what comes is read and dropped: the connection stays open, unanswered
    return loopback.serve(listener, lambda conn, data: None)


if __name__ == "__main__":
    sys.exit(main())
