#!/usr/bin/python3
"""Loopback RTSP camera for the camera tests.

Serves one H.264 stream (RTP over RTSP, TCP interleaving works) whose pictures
carry their running number as coloured bands, so a test can tell which picture
it got: the width is split into four equal vertical bands, band 0 holding the
most significant digit; each band is one base-8 digit, bit 2 = red, bit 1 =
green, bit 0 = blue, each channel 0 or 255. Numbers run modulo 4096.
With --time-code the upper half carries the number and the lower half the
wall-clock time at which the picture was made, in milliseconds since the
epoch modulo 8^8, as eight bands in the same code: how old a picture is when
it is shown or recorded can be read from the picture itself.
With --port it listens on that port, so that a test can kill it and start it
again where the viewer reconnects.

Started by a test fixture on the tests' Python (it needs GObject
introspection; cmake/KitTest.cmake finds it). It binds a free port itself
and writes "READY <port>" on stdout once clients can connect. Commands on
stdin, one per line:
  size WxH     later pictures have this size (the stream changes resolution)
  quit         stop
End of stdin stops it too, so it never outlives its test.
"""
import argparse
import sys
import time

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer  # noqa: E402

BANDS = 4
TIME_BANDS = 8


def coded_row(number, width, bands):
    number %= 8 ** bands
    row = bytearray()
    for band in range(bands):
        digit = (number >> (3 * (bands - 1 - band))) & 7
        colour = bytes((255 if digit & 4 else 0, 255 if digit & 2 else 0, 255 if digit & 1 else 0))
        start = band * width // bands
        end = (band + 1) * width // bands
        row += colour * (end - start)
    return bytes(row)


def coded_picture(number, width, height, stamp_ms=None):
    if stamp_ms is None:
        return coded_row(number, width, BANDS) * height
    upper = height // 2
    return (coded_row(number, width, BANDS) * upper
            + coded_row(stamp_ms, width, TIME_BANDS) * (height - upper))


class Camera:
    def __init__(self, args):
        self.width, self.height = args.width, args.height
        self.fps = args.fps
        self.time_code = args.time_code
        self.started = None
        self.number = args.first
        self.first = args.first
        self.sources = []
        self.loop = GLib.MainLoop()

        self.server = GstRtspServer.RTSPServer()
        self.server.set_address("127.0.0.1")
        self.server.set_service(str(args.port))

        factory = GstRtspServer.RTSPMediaFactory()
        audio = ""
        if args.audio:
            audio = (" audiotestsrc is-live=true wave=silence ! audio/x-raw,rate=8000,channels=1"
                     " ! alawenc ! rtppcmapay name=pay1 pt=8")
        factory.set_launch(
            "( appsrc name=src is-live=true format=time do-timestamp=true"
            " max-buffers=4 leaky-type=downstream"
            " ! videoconvert ! video/x-raw,format=I420"
            " ! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=%d bitrate=2000"
            " ! video/x-h264,profile=constrained-baseline"
            " ! rtph264pay name=pay0 pt=96 config-interval=1%s )" % (args.key_interval, audio))
        factory.set_shared(False)
        factory.connect("media-configure", self.on_media_configure)

        if args.user is not None:
            auth = GstRtspServer.RTSPAuth()
            token = GstRtspServer.RTSPToken()
            token.set_string("media.factory.role", "viewer")
            auth.add_basic(GstRtspServer.RTSPAuth.make_basic(args.user, args.password or ""), token)
            self.server.set_auth(auth)
            permissions = GstRtspServer.RTSPPermissions()
            permissions.add_role_from_structure(Gst.Structure.new_from_string(
                "viewer, media.factory.access=(boolean)true, media.factory.construct=(boolean)true"))
            factory.set_permissions(permissions)

        self.server.get_mount_points().add_factory(args.path, factory)

    def caps(self):
        return Gst.Caps.from_string("video/x-raw,format=RGB,width=%d,height=%d,framerate=%d/1"
                                    % (self.width, self.height, self.fps))

    def on_media_configure(self, _factory, media):
        src = media.get_element().get_child_by_name("src")
        src.set_property("caps", self.caps())
        self.sources.append(src)
        media.connect("unprepared", lambda _m: self.sources.remove(src) if src in self.sources else None)

    def tick(self):
        if self.sources:
            stamp = int(time.time() * 1000) if self.time_code else None
            data = coded_picture(self.number, self.width, self.height, stamp)
            for src in list(self.sources):
                src.emit("push-buffer", Gst.Buffer.new_wrapped(data))
        self.number += 1
        # Paced by the monotonic clock, not by the timer's own drift: the
        # source makes exactly fps pictures a second.
        now = time.monotonic()
        if self.started is None:
            self.started = now
        due = self.started + (self.number - self.first) / self.fps
        GLib.timeout_add(max(0, int((due - now) * 1000)), self.tick)
        return False

    def on_stdin(self, source, _condition):
        line = source.readline()
        if not line:
            self.loop.quit()
            return False
        words = line.split()
        if words[:1] == ["quit"]:
            self.loop.quit()
            return False
        if words[:1] == ["size"] and len(words) == 2:
            w, h = words[1].split("x")
            self.width, self.height = int(w), int(h)
            for src in self.sources:
                src.set_property("caps", self.caps())
            print("OK size", flush=True)
        return True

    def run(self):
        if self.server.attach(None) == 0:
            print("cannot listen", file=sys.stderr, flush=True)
            return 1
        GLib.timeout_add(0, self.tick)
        GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP,
                          lambda ch, cond: self.on_stdin(sys.stdin, cond))
        print("READY %d" % self.server.get_bound_port(), flush=True)
        self.loop.run()
        return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--width", type=int, default=640)
    parser.add_argument("--height", type=int, default=480)
    parser.add_argument("--fps", type=int, default=25)
    parser.add_argument("--key-interval", type=int, default=10)
    parser.add_argument("--path", default="/test")
    parser.add_argument("--first", type=int, default=0, help="the number of the first picture")
    parser.add_argument("--port", type=int, default=0, help="listen on this port (0: a free one)")
    parser.add_argument("--time-code", action="store_true",
                        help="the lower half of each picture carries the time it was made")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--audio", action="store_true", help="serve an audio stream beside the video")
    args = parser.parse_args()
    Gst.init(None)
    return Camera(args).run()


if __name__ == "__main__":
    sys.exit(main())
