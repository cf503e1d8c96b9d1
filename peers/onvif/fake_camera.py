#!/usr/bin/env python3
"""A stand-in ONVIF camera for the tests: a device and media service at
/onvif/services answering GetSystemDateAndTime, GetProfiles, GetStreamUri and
GetDeviceInformation with SOAP 1.2 envelopes like real cameras send.

Every request is checked as a strict camera would check it (Content-Type and
action, the envelope, the WS-Security UsernameToken: order of its children,
a 22-byte nonce, the creation time on the camera's clock, the password
digest). A request that fails a check gets HTTP 400 with a SOAP fault. Every
request is logged as one JSON line.

Usage: fake_camera.py --listen HOST:PORT [--listen ...] [--scenario NAME]
                      [--user NAME] [--log FILE] [--stream-uri URI] [--model TEXT]
The password comes from the environment variable FAKE_CAMERA_PASSWORD (empty
when unset), so that it shows in no process list. Port 0 picks a free port.
Prints "LISTEN host:port" per socket, then "READY". Runs until stdin closes.

Scenarios: normal, profiles-refused (GetProfiles answers 401), clock-skew
(the camera's clock runs 90 s ahead), other-prefix (the date elements use
another prefix than tt:), no-uri (GetStreamUri has no Uri), fault-200 (the
authenticated operations answer a SOAP fault with status 200), truncated
(every answer breaks off inside its main element: the UTC time, the first
profile's start tag, the stream address, the firmware version), slow (every
answer after 6 s),
several-profiles, huge (an announced 4 MiB answer), huge-unannounced (4 MiB
without a length, ended by closing the connection), uri-with-credentials (the
stream address carries the camera's user name and password, percent-encoded,
as some cameras answer it).

Hostile scenarios, for the clock request that needs no password: gzip-bomb
and deflate-bomb (the answer in that content coding, whatever the request
accepts: 1 MiB on the wire that inflates to 1 GiB, made as it is sent),
huge-clock (a plain 5 MiB answer without a length), stalled-clock (the answer
trickles in, then the connection stalls without ending it; this camera takes
creation times only 4 s off its clock).
Every request's Accept-Encoding is logged.
"""

import argparse
import base64
import datetime
import hashlib
import http.server
import json
import os
import re
import socket
import sys
import threading
import time
import urllib.parse
import xml.etree.ElementTree as ET
import zlib

SOAP = "http://www.w3.org/2003/05/soap-envelope"
WSSE = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"
WSU = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"
DIGEST_TYPE = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest"
BASE64_TYPE = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary"
DEVICE = "http://www.onvif.org/ver10/device/wsdl"
MEDIA = "http://www.onvif.org/ver10/media/wsdl"
SCHEMA = "http://www.onvif.org/ver10/schema"

# operation: (namespace, charset the client must name, needs authentication)
OPERATIONS = {
    "GetSystemDateAndTime": (DEVICE, "UTF-8", False),
    "GetProfiles": (MEDIA, "UTF-8", True),
    "GetStreamUri": (MEDIA, "utf-8", True),
    "GetDeviceInformation": (DEVICE, "utf-8", True),
}
PROFILE_TOKENS = ["profile_main", "profile_sub", "profile_third"]
CLOCK_TOLERANCE_S = 30
STRICT_CLOCK_TOLERANCE_S = 4
BOMB_BYTES = 1 << 30
BOMB_PIECE = 256 << 10
MAX_REQUEST = 64 * 1024
# Where the truncated scenario cuts each answer: just after this text.
CUT_AFTER = {
    "GetSystemDateAndTime": "<tt:UTCDateTime><tt:Time><tt:Hour>",
    "GetProfiles": "<trt:Profiles tok",
    "GetStreamUri": "<tt:Uri>rtsp://",
    "GetDeviceInformation": "<tds:FirmwareVersion>V5.7",
}

ENVELOPE_OPEN = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                 '<SOAP-ENV:Envelope xmlns:SOAP-ENV="%s" xmlns:tt="%s" xmlns:tds="%s" xmlns:trt="%s"'
                 ' xmlns:ter="http://www.onvif.org/ver10/error">' % (SOAP, SCHEMA, DEVICE, MEDIA))
ENVELOPE_CLOSE = "</SOAP-ENV:Envelope>\n"


class Camera:
    def __init__(self, args):
        self.args = args
        self.password = os.environ.get("FAKE_CAMERA_PASSWORD", "")
        self.skew = 90 if args.scenario == "clock-skew" else 0
        self.tolerance = STRICT_CLOCK_TOLERANCE_S if args.scenario == "stalled-clock" else CLOCK_TOLERANCE_S
        self.log_lock = threading.Lock()

    def now(self):
        return datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(seconds=self.skew)

    def log(self, entry):
        if not self.args.log:
            return
        with self.log_lock, open(self.args.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


def fault(code, subcode, reason):
    return (ENVELOPE_OPEN + "<SOAP-ENV:Body><SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:%s</SOAP-ENV:Value>"
            "<SOAP-ENV:Subcode><SOAP-ENV:Value>%s</SOAP-ENV:Value></SOAP-ENV:Subcode></SOAP-ENV:Code>"
            "<SOAP-ENV:Reason><SOAP-ENV:Text xml:lang=\"en\">%s</SOAP-ENV:Text></SOAP-ENV:Reason>"
            "</SOAP-ENV:Fault></SOAP-ENV:Body>" % (code, subcode, reason) + ENVELOPE_CLOSE)


def date_time_answer(camera):
    utc = camera.now()
    local = utc + datetime.timedelta(hours=2)
    p = "onvif" if camera.args.scenario == "other-prefix" else "tt"
    ns = ' xmlns:onvif="%s"' % SCHEMA if p == "onvif" else ""

    def block(tag, t):
        return ("<{p}:{tag}><{p}:Time><{p}:Hour>{t.hour}</{p}:Hour><{p}:Minute>{t.minute}</{p}:Minute>"
                "<{p}:Second>{t.second}</{p}:Second></{p}:Time><{p}:Date><{p}:Year>{t.year}</{p}:Year>"
                "<{p}:Month>{t.month}</{p}:Month><{p}:Day>{t.day}</{p}:Day></{p}:Date></{p}:{tag}>"
                ).format(p=p, tag=tag, t=t)

    return (ENVELOPE_OPEN + "<SOAP-ENV:Body><tds:GetSystemDateAndTimeResponse{ns}><tds:SystemDateAndTime>"
            "<{p}:DateTimeType>NTP</{p}:DateTimeType><{p}:DaylightSavings>true</{p}:DaylightSavings>"
            "<{p}:TimeZone><{p}:TZ>CET-1CEST,M3.5.0,M10.5.0/3</{p}:TZ></{p}:TimeZone>".format(ns=ns, p=p)
            + block("UTCDateTime", utc) + block("LocalDateTime", local)
            + "</tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse></SOAP-ENV:Body>" + ENVELOPE_CLOSE)


def profiles_answer(camera):
    count = 3 if camera.args.scenario == "several-profiles" else 1
    profiles = ""
    for i, token in enumerate(PROFILE_TOKENS[:count]):
        profiles += ('<trt:Profiles token="%s" fixed="true"><tt:Name>%s</tt:Name>'
                     '<tt:VideoSourceConfiguration token="VideoSourceToken"><tt:Name>VideoSourceConfig</tt:Name>'
                     '<tt:UseCount>%d</tt:UseCount><tt:SourceToken>VideoSource_1</tt:SourceToken>'
                     '<tt:Bounds x="0" y="0" width="1920" height="1080"/></tt:VideoSourceConfiguration>'
                     '<tt:VideoEncoderConfiguration token="VideoEncoderToken_%d"><tt:Name>VideoEncoder_%d</tt:Name>'
                     '<tt:Encoding>H264</tt:Encoding><tt:Resolution><tt:Width>%d</tt:Width>'
                     '<tt:Height>%d</tt:Height></tt:Resolution></tt:VideoEncoderConfiguration></trt:Profiles>'
                     % (token, "mainStream" if i == 0 else "subStream%d" % i, count, i + 1, i + 1,
                        1920 >> i, 1080 >> i))
    return (ENVELOPE_OPEN + "<SOAP-ENV:Body><trt:GetProfilesResponse>" + profiles
            + "</trt:GetProfilesResponse></SOAP-ENV:Body>" + ENVELOPE_CLOSE)


def stream_uri_answer(camera, host):
    uri = camera.args.stream_uri or "rtsp://%s:554/Streaming/Channels/101" % host
    if camera.args.scenario == "uri-with-credentials":
        scheme, _, rest = uri.partition("://")
        uri = "%s://%s:%s@%s" % (scheme, urllib.parse.quote(camera.args.user, safe=""),
                                 urllib.parse.quote(camera.password, safe=""), rest)
    uri_element = "" if camera.args.scenario == "no-uri" else "<tt:Uri>%s</tt:Uri>" % (
        uri.replace("&", "&amp;").replace("<", "&lt;"))
    return (ENVELOPE_OPEN + "<SOAP-ENV:Body><trt:GetStreamUriResponse><trt:MediaUri>" + uri_element
            + "<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect><tt:InvalidAfterReboot>false"
            "</tt:InvalidAfterReboot><tt:Timeout>PT0S</tt:Timeout></trt:MediaUri></trt:GetStreamUriResponse>"
            "</SOAP-ENV:Body>" + ENVELOPE_CLOSE)


def device_information_answer(camera):
    def esc(s):
        return s.replace("&", "&amp;").replace("<", "&lt;")
    return (ENVELOPE_OPEN + "<SOAP-ENV:Body><tds:GetDeviceInformationResponse>"
            "<tds:Manufacturer>Fakecam</tds:Manufacturer><tds:Model>%s</tds:Model>"
            "<tds:FirmwareVersion>V5.7.3 build 240115</tds:FirmwareVersion>"
            "<tds:SerialNumber>FC2100-20240501-0042</tds:SerialNumber><tds:HardwareId>88</tds:HardwareId>"
            "</tds:GetDeviceInformationResponse></SOAP-ENV:Body>" % esc(camera.args.model) + ENVELOPE_CLOSE)


class Rejected(Exception):
    pass


def check_token(camera, header, entry):
    """Checks the UsernameToken; raises Rejected with the reason."""
    if header is None:
        raise Rejected("no s:Header")
    security = header.find("{%s}Security" % WSSE)
    if security is None:
        raise Rejected("no Security in the header")
    if security.get("{%s}mustUnderstand" % SOAP) != "1":
        raise Rejected("Security without s:mustUnderstand=1")
    token = security.find("{%s}UsernameToken" % WSSE)
    if token is None:
        raise Rejected("no UsernameToken")
    expected = ["{%s}Username" % WSSE, "{%s}Password" % WSSE, "{%s}Nonce" % WSSE, "{%s}Created" % WSU]
    tags = [child.tag for child in token]
    if tags != expected:
        raise Rejected("UsernameToken children %s" % tags)
    username, password, nonce, created = list(token)
    entry["username"] = username.text or ""
    entry["created"] = created.text or ""
    if password.get("Type") != DIGEST_TYPE:
        raise Rejected("Password Type %r" % password.get("Type"))
    if nonce.get("EncodingType") != BASE64_TYPE:
        raise Rejected("Nonce EncodingType %r" % nonce.get("EncodingType"))
    try:
        nonce_bytes = base64.b64decode(nonce.text or "", validate=True)
    except ValueError:
        raise Rejected("nonce is no Base64")
    entry["nonce"] = nonce.text
    if len(nonce_bytes) != 22:
        raise Rejected("nonce of %d bytes" % len(nonce_bytes))
    if not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", created.text or ""):
        raise Rejected("Created %r" % created.text)
    stamp = datetime.datetime.strptime(created.text, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
    off = (stamp - camera.now()).total_seconds()
    entry["created_offset_s"] = off
    if abs(off) > camera.tolerance:
        raise Rejected("Created %s is %.0f s off the camera clock" % (created.text, off))
    digest = base64.b64encode(hashlib.sha1(nonce_bytes + created.text.encode() + camera.password.encode()).digest())
    if (password.text or "").encode() != digest:
        raise Rejected("wrong digest")
    if (username.text or "") != camera.args.user:
        raise Rejected("unknown user")


def check_request(camera, content_type, raw, entry):
    """Returns the operation; raises Rejected."""
    text = raw.decode("utf-8")
    if text.startswith("<?xml"):
        raise Rejected("XML declaration")
    if re.search(r">\s+<", text):
        raise Rejected("white space between elements")
    try:
        root = ET.fromstring(raw)
    except ET.ParseError as e:
        raise Rejected("unparsable body: %s" % e)
    if root.tag != "{%s}Envelope" % SOAP:
        raise Rejected("root %s" % root.tag)
    body = root.find("{%s}Body" % SOAP)
    if body is None or len(body) != 1:
        raise Rejected("no single operation in s:Body")
    op_element = body[0]
    ns, _, name = op_element.tag[1:].partition("}")
    entry["op"] = name
    if name not in OPERATIONS or OPERATIONS[name][0] != ns:
        raise Rejected("unknown operation %s" % op_element.tag)
    _, charset, auth = OPERATIONS[name]
    want = 'application/soap+xml; charset=%s; action="%s/%s"' % (charset, ns, name)
    if content_type != want:
        raise Rejected("Content-Type %r, expected %r" % (content_type, want))
    header = root.find("{%s}Header" % SOAP)
    if auth:
        check_token(camera, header, entry)
    elif header is not None:
        raise Rejected("unexpected header")
    if name == "GetStreamUri":
        setup = op_element.find("{%s}StreamSetup" % MEDIA)
        stream = setup.find("{%s}Stream" % SCHEMA) if setup is not None else None
        protocol = setup.find("{%s}Transport/{%s}Protocol" % (SCHEMA, SCHEMA)) if setup is not None else None
        token = op_element.find("{%s}ProfileToken" % MEDIA)
        if stream is None or stream.text != "RTP-Unicast" or protocol is None or protocol.text != "RTSP":
            raise Rejected("StreamSetup")
        entry["profile_token"] = token.text if token is not None else None
        if token is None or token.text != PROFILE_TOKENS[0]:
            raise Rejected("ProfileToken %r" % entry["profile_token"])
    return name


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FakeCam/1.0"

    def log_message(self, *args):
        pass

    def reply(self, status, text, headers=(), announce=True, cut=None):
        data = text.encode("utf-8")
        if cut is not None:
            data = text[:cut].encode("utf-8")
        self.send_head(status, list(headers) + ([("Content-Length", str(len(data)))] if announce else []))
        try:
            self.wfile.write(data)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def send_head(self, status, headers):
        self.send_response(status)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True

    def reply_bomb(self, text, coding):
        """The answer, then spaces up to BOMB_BYTES, compressed as it goes and
        sent in large pieces, as a sender that means harm would."""
        self.send_head(200, [("Content-Encoding", coding)])
        compressor = zlib.compressobj(9, zlib.DEFLATED, 31 if coding == "gzip" else 15, 9, zlib.Z_RLE)
        block = b" " * (1 << 20)
        pending = compressor.compress(text.encode("utf-8"))
        try:
            for _ in range(BOMB_BYTES // len(block)):
                pending += compressor.compress(block)
                if len(pending) >= BOMB_PIECE:
                    self.wfile.write(pending)
                    pending = b""
            self.wfile.write(pending + compressor.flush())
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def reply_stalled(self, text):
        """The answer in small pieces, then nothing more and no end."""
        self.send_head(200, [])
        data = text.encode("utf-8")
        piece = max(1, len(data) // 8)
        try:
            for start in range(0, len(data), piece):
                self.wfile.write(data[start:start + piece])
                self.wfile.flush()
                time.sleep(0.01)
            time.sleep(8)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_POST(self):
        camera = self.server.camera
        scenario = camera.args.scenario
        host, port = self.server.server_address[:2]
        entry = {"port": port, "host": host, "path": self.path,
                 "content_type": self.headers.get("Content-Type"),
                 "accept_encoding": self.headers.get("Accept-Encoding"), "op": None, "time": time.time()}
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(min(length, MAX_REQUEST))
        entry["password_in_clear"] = bool(camera.password) and camera.password.encode() in raw
        try:
            if self.path != "/onvif/services":
                raise Rejected("path %s" % self.path)
            op = check_request(camera, entry["content_type"], raw, entry)
        except Rejected as e:
            entry.update(status=400, reason=str(e))
            camera.log(entry)
            self.reply(400, fault("Sender", "ter:InvalidArgVal", "Request refused: %s" % e))
            return

        status, headers = 200, []
        if op == "GetSystemDateAndTime":
            text = date_time_answer(camera)
        elif scenario == "profiles-refused" and op == "GetProfiles":
            status = 401
            headers = [("WWW-Authenticate", 'Digest realm="FakeCam", qop="auth", nonce="4f1d2a", algorithm=MD5')]
            text = fault("Sender", "ter:NotAuthorized", "Sender not Authorized")
        elif scenario == "fault-200":
            text = fault("Receiver", "ter:ActionNotSupported", "Optional Action Not Implemented")
        elif op == "GetProfiles":
            text = profiles_answer(camera)
        elif op == "GetStreamUri":
            text = stream_uri_answer(camera, host if ":" not in host else "[%s]" % host)
        else:
            text = device_information_answer(camera)
        if scenario in ("huge", "huge-unannounced") and op == "GetDeviceInformation":
            text = text.replace("</SOAP-ENV:Envelope>", "<!--" + "x" * (4 << 20) + "--></SOAP-ENV:Envelope>")
        if scenario == "huge-clock" and op == "GetSystemDateAndTime":
            text = text.replace("</SOAP-ENV:Envelope>", "<!--" + "x" * (5 << 20) + "--></SOAP-ENV:Envelope>")
        entry.update(status=status)
        camera.log(entry)
        if op == "GetSystemDateAndTime" and scenario in ("gzip-bomb", "deflate-bomb"):
            self.reply_bomb(text, scenario.partition("-")[0])
            return
        if op == "GetSystemDateAndTime" and scenario == "stalled-clock":
            self.reply_stalled(text)
            return
        if scenario == "slow":
            time.sleep(6)
        cut = None
        if scenario == "truncated":
            cut = text.index(CUT_AFTER[op]) + len(CUT_AFTER[op])
        self.reply(status, text, headers, announce=scenario not in ("huge-unannounced", "huge-clock"), cut=cut)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--listen", action="append", required=True)
    parser.add_argument("--scenario", default="normal")
    parser.add_argument("--user", default="admin")
    parser.add_argument("--log")
    parser.add_argument("--stream-uri")
    parser.add_argument("--model", default="FC-2100")
    args = parser.parse_args()
    camera = Camera(args)
    servers = []
    for address in args.listen:
        host, _, port = address.rpartition(":")
        host = host.strip("[]")
        family = socket.AF_INET6 if ":" in host else socket.AF_INET
        Server.address_family = family
        server = Server((host, int(port)), Handler)
        server.camera = camera
        servers.append(server)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        bound = server.server_address
        print("LISTEN %s:%d" % ("[%s]" % bound[0] if family == socket.AF_INET6 else bound[0], bound[1]), flush=True)
    print("READY", flush=True)
    sys.stdin.read()
    for server in servers:
        server.shutdown()


if __name__ == "__main__":
    main()
