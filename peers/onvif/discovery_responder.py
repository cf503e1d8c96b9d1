#!/usr/bin/env python3
"""A stand-in ONVIF device for WS-Discovery (April 2005): listens on the
multicast group 239.255.255.250 port 3702, checks every probe that arrives,
logs it as one JSON line, and answers a probe for a NetworkVideoTransmitter
or a Device with a ProbeMatch sent by unicast from --reply-from to the
prober's address and port.

Usage: discovery_responder.py [--reply-from ADDRESS] [--interface ADDRESS]
                              [--log FILE] [--flood N]
--flood N answers every probe with N ProbeMatches from N different
loopback addresses (127.1.x.y) as well. Prints "READY" once it listens; runs
until stdin closes.
"""

import argparse
import json
import random
import re
import socket
import struct
import sys
import threading
import uuid
import xml.etree.ElementTree as ET

GROUP = "239.255.255.250"
PORT = 3702
SOAP = "http://www.w3.org/2003/05/soap-envelope"
ADDRESSING = "http://schemas.xmlsoap.org/ws/2004/08/addressing"
DISCOVERY = "http://schemas.xmlsoap.org/ws/2005/04/discovery"
PROBE_ACTION = DISCOVERY + "/Probe"
ANONYMOUS = ADDRESSING + "/role/anonymous"
PROBE_TO = "urn:schemas-xmlsoap-org:ws:2005:04:discovery"
NETWORK = "http://www.onvif.org/ver10/network/wsdl"
DEVICE = "http://www.onvif.org/ver10/device/wsdl"
ANSWERED = {(NETWORK, "NetworkVideoTransmitter"), (DEVICE, "Device")}
MESSAGE_ID = re.compile(r"uuid:\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}")


def check_probe(data):
    """Returns (message id, types namespace, type name); raises ValueError."""
    text = data.decode("utf-8")
    if text.startswith("<?xml") or re.search(r">\s+<", text):
        raise ValueError("declaration or white space between elements")
    root = ET.fromstring(data)
    if root.tag != "{%s}Envelope" % SOAP:
        raise ValueError("root %s" % root.tag)
    header = root.find("{%s}Header" % SOAP)
    if header is None:
        raise ValueError("no header")
    names = [child.tag for child in header]
    wanted = ["{%s}%s" % (ADDRESSING, n) for n in ("Action", "MessageID", "ReplyTo", "To")]
    if names != wanted:
        raise ValueError("header children %s" % names)
    action, message_id, reply_to, to = list(header)
    if action.text != PROBE_ACTION or action.get("{%s}mustUnderstand" % SOAP) != "1":
        raise ValueError("Action")
    if not MESSAGE_ID.fullmatch(message_id.text or ""):
        raise ValueError("MessageID %r" % message_id.text)
    if reply_to.findtext("{%s}Address" % ADDRESSING) != ANONYMOUS:
        raise ValueError("ReplyTo")
    if to.text != PROBE_TO or to.get("{%s}mustUnderstand" % SOAP) != "1":
        raise ValueError("To")
    types = root.find("{%s}Body/{%s}Probe/{%s}Types" % (SOAP, DISCOVERY, DISCOVERY))
    if types is None or not (types.text or "").startswith("dp0:"):
        raise ValueError("Types")
    declared = re.search(r'<d:Types [^>]*xmlns:dp0="([^"]+)"', text)
    if not declared:
        raise ValueError("dp0 not declared on d:Types")
    return message_id.text, declared.group(1), types.text[4:]


def probe_match(relates_to, xaddr):
    return ('<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="%s" xmlns:wsa="%s" '
            'xmlns:d="%s" xmlns:dn="%s" xmlns:tds="%s"><SOAP-ENV:Header>'
            '<wsa:MessageID>uuid:%s</wsa:MessageID><wsa:RelatesTo>%s</wsa:RelatesTo><wsa:To>%s</wsa:To>'
            '<wsa:Action>%s/ProbeMatches</wsa:Action></SOAP-ENV:Header><SOAP-ENV:Body><d:ProbeMatches>'
            '<d:ProbeMatch><wsa:EndpointReference><wsa:Address>urn:uuid:%s</wsa:Address></wsa:EndpointReference>'
            '<d:Types>dn:NetworkVideoTransmitter tds:Device</d:Types>'
            '<d:Scopes>onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/name/FakeCam</d:Scopes>'
            '<d:XAddrs>%s</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch></d:ProbeMatches>'
            '</SOAP-ENV:Body></SOAP-ENV:Envelope>'
            % (SOAP, ADDRESSING, DISCOVERY, NETWORK, DEVICE, uuid.uuid4(), relates_to, ANONYMOUS, DISCOVERY,
               uuid.uuid4(), xaddr)).encode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reply-from", default="127.0.0.2")
    parser.add_argument("--interface", default="127.0.0.1")
    parser.add_argument("--log")
    parser.add_argument("--flood", type=int, default=0)
    args = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("0.0.0.0", PORT))
    listener.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                        socket.inet_aton(GROUP) + socket.inet_aton(args.interface))
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.bind((args.reply_from, 0))
    xaddr = "http://%s:8080/onvif/device_service" % args.reply_from
    flooders = []

    def flood(relates_to, destination):
        # A datagram the prober had no room for is lost, as on a real network.
        # Each probe gets the whole flood again, in another order, so that in
        # time every sender gets through.
        if not flooders:
            for i in range(args.flood):
                s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                s.bind(("127.1.%d.%d" % (i // 250, i % 250 + 1), 0))
                flooders.append(s)
        answer = probe_match(relates_to, xaddr)
        random.shuffle(flooders)
        for s in flooders:
            s.sendto(answer, destination)

    def serve():
        while True:
            data, source = listener.recvfrom(65535)
            entry = {"from": source[0], "port": source[1]}
            try:
                entry["message_id"], entry["types_ns"], entry["type"] = check_probe(data)
                entry["valid"] = True
            except (ValueError, ET.ParseError, UnicodeDecodeError) as e:
                entry.update(valid=False, reason=str(e))
            entry["answered"] = entry["valid"] and (entry["types_ns"], entry["type"]) in ANSWERED
            if entry["answered"]:
                sender.sendto(probe_match(entry["message_id"], xaddr), source)
            if entry["answered"] and args.flood:
                flood(entry["message_id"], source)
            # Logged once the answers are on their way.
            if args.log:
                with open(args.log, "a", encoding="utf-8") as f:
                    f.write(json.dumps(entry) + "\n")

    threading.Thread(target=serve, daemon=True).start()
    print("READY", flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
