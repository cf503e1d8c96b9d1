#!/usr/bin/python3
"""A camera that speaks RTSP but never sends a picture.

Answers OPTIONS, DESCRIBE (one H.264 video track, without parameter sets),
SETUP and PLAY with 200 OK, then stays silent; everything else gets 200 OK
too. Writes "READY <port>" on stdout when it listens. Ends with stdin.
"""
import sys

import loopback

SDP = ("v=0\r\n"
       "o=- 1 1 IN IP4 127.0.0.1\r\n"
       "s=silent camera\r\n"
       "t=0 0\r\n"
       "m=video 0 RTP/AVP 96\r\n"
       "c=IN IP4 0.0.0.0\r\n"
       "a=rtpmap:96 H264/90000\r\n"
       "a=fmtp:96 packetization-mode=1\r\n"
       "a=control:track1\r\n")


def answer(request, port):
    lines = request.split("\r\n")
    method = lines[0].split(" ")[0]
    headers = {}
    for line in lines[1:]:
        if ":" in line:
            name, value = line.split(":", 1)
            headers[name.strip().lower()] = value.strip()
    out = ["RTSP/1.0 200 OK", "CSeq: " + headers.get("cseq", "0")]
    body = ""
    if method == "OPTIONS":
        out.append("Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN")
    elif method == "DESCRIBE":
        body = SDP
        out.append("Content-Base: rtsp://127.0.0.1:%d/test/" % port)
        out.append("Content-Type: application/sdp")
    elif method == "SETUP":
        out.append("Session: 12345678;timeout=60")
        out.append("Transport: " + headers.get("transport", "RTP/AVP/TCP;unicast;interleaved=0-1"))
    elif method == "PLAY":
        out.append("Session: 12345678")
    out.append("Content-Length: %d" % len(body))
    return ("\r\n".join(out) + "\r\n\r\n" + body).encode()


def main():
    listener, port = loopback.listen()
    pending = {}

    def received(conn, data):
        pending[conn] = pending.get(conn, b"") + data
        while b"\r\n\r\n" in pending[conn]:
            head, pending[conn] = pending[conn].split(b"\r\n\r\n", 1)
            conn.sendall(answer(head.decode("latin-1"), port))

    return loopback.serve(listener, received, lambda conn: pending.pop(conn, None))


if __name__ == "__main__":
    sys.exit(main())
