#!/usr/bin/env python3
"""A stand-in for the person in front of the desktop, as far as the keyring
asks them anything: it takes the session bus name of the desktop's system
prompter, so that gnome-keyring sends its unlock prompts here, and answers
each password prompt with a password or cancels it, as told. The password
travels to the keyring through the prompter's Diffie-Hellman secret exchange
(sx-aes-1: the 1536-bit IKE MODP group, HKDF-SHA256, AES-128-CBC), as it does
from the desktop's own prompter.

Usage: keyring_prompter.py [--answer password|cancel|hold] [--log FILE]
The password comes from the environment variable PROMPTER_PASSWORD, so that
it shows in no process list. With --answer hold every prompt waits for a
line on stdin: "password" or "cancel". --log writes one JSON line per prompt
(type, title, message, warning, and the answer given). Prints "READY" once
the bus name is taken. Runs until stdin closes.
"""

import argparse
import base64
import json
import os
import secrets
import sys

from cryptography.hazmat.primitives import hashes, padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUS_NAME = "org.gnome.keyring.SystemPrompter"
OBJECT_PATH = "/org/gnome/keyring/Prompter"
PROMPTER = "org.gnome.keyring.internal.Prompter"
CALLBACK = "org.gnome.keyring.internal.Prompter.Callback"
INTROSPECTION = """
<node>
  <interface name="org.gnome.keyring.internal.Prompter">
    <method name="BeginPrompting"><arg name="callback" type="o" direction="in"/></method>
    <method name="PerformPrompt">
      <arg name="callback" type="o" direction="in"/>
      <arg name="type" type="s" direction="in"/>
      <arg name="properties" type="a{sv}" direction="in"/>
      <arg name="exchange" type="s" direction="in"/>
    </method>
    <method name="StopPrompting"><arg name="callback" type="o" direction="in"/></method>
  </interface>
</node>
"""

# RFC 3526, the 1536-bit MODP group, generator 2.
PRIME = int(
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F"
    "83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804F1746C08CA237327FFFFFFFFFFFFFFFF", 16)
GENERATOR = 2
PRIME_BYTES = (PRIME.bit_length() + 7) // 8
GROUP = "sx-aes-1"


def parse_exchange(text):
    values = {}
    in_group = False
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("["):
            in_group = line == "[%s]" % GROUP
        elif in_group and "=" in line:
            key, _, value = line.partition("=")
            values[key.strip()] = value.strip()
    return values


class Exchange:
    """The prompter's side of one secret exchange."""

    def __init__(self):
        self.private = secrets.randbelow(PRIME - 3) + 2
        self.public = pow(GENERATOR, self.private, PRIME)
        self.key = None

    def receive(self, text):
        peer = parse_exchange(text).get("public")
        if not peer:
            raise ValueError("no public key in the exchange")
        shared = pow(int.from_bytes(base64.b64decode(peer), "big"), self.private, PRIME)
        ikm = shared.to_bytes(PRIME_BYTES, "big")
        self.key = HKDF(algorithm=hashes.SHA256(), length=16, salt=None, info=None).derive(ikm)

    def send(self, secret=None):
        public = self.public.to_bytes(PRIME_BYTES, "big").lstrip(b"\0")
        lines = ["[%s]" % GROUP, "public=" + base64.b64encode(public).decode()]
        if secret is not None:
            iv = secrets.token_bytes(16)
            padder = padding.PKCS7(128).padder()
            data = padder.update(secret.encode("utf-8")) + padder.finalize()
            encryptor = Cipher(algorithms.AES(self.key), modes.CBC(iv)).encryptor()
            sealed = encryptor.update(data) + encryptor.finalize()
            lines += ["secret=" + base64.b64encode(sealed).decode(), "iv=" + base64.b64encode(iv).decode()]
        return "\n".join(lines) + "\n"


class Prompter:
    def __init__(self, args):
        self.args = args
        self.password = os.environ.get("PROMPTER_PASSWORD", "")
        self.connection = None
        self.exchanges = {}
        self.waiting = []  # prompts held for an answer on stdin

    def log(self, entry):
        if not self.args.log:
            return
        with open(self.args.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")

    def ready(self, client, callback, reply, exchange=""):
        self.connection.call(client, callback, CALLBACK, "PromptReady",
                             GLib.Variant("(sa{sv}s)", (reply, {}, exchange)),
                             None, Gio.DBusCallFlags.NONE, -1, None, None)

    def answer(self, prompt, how):
        client, callback, kind, exchange, entry = prompt
        entry["answer"] = how
        self.log(entry)
        if how == "cancel":
            self.ready(client, callback, "no", exchange.send())
        elif kind == "password":
            self.ready(client, callback, "yes", exchange.send(self.password))
        else:
            self.ready(client, callback, "yes", exchange.send())

    def on_call(self, connection, sender, path, interface, method, parameters, invocation):
        key = (sender, parameters[0])
        if method == "BeginPrompting":
            invocation.return_value(None)
            self.exchanges[key] = Exchange()
            # Ready for the first prompt of this caller.
            self.ready(sender, parameters[0], "")
        elif method == "PerformPrompt":
            callback, kind, properties, text = parameters.unpack()
            exchange = self.exchanges.setdefault(key, Exchange())
            try:
                exchange.receive(text)
            except ValueError as e:
                invocation.return_dbus_error("org.gnome.keyring.Prompter.Failed", str(e))
                return
            invocation.return_value(None)
            entry = {"type": kind}
            for name in ("title", "message", "description", "warning"):
                value = properties.get(name)
                if value is not None:
                    entry[name] = value
            prompt = (sender, callback, kind, exchange, entry)
            if self.args.answer == "hold":
                self.waiting.append(prompt)
                print("PROMPT", flush=True)
            else:
                self.answer(prompt, self.args.answer)
        elif method == "StopPrompting":
            invocation.return_value(None)
            self.exchanges.pop(key, None)
            self.waiting = [p for p in self.waiting if (p[0], p[1]) != key]
            self.connection.call(sender, parameters[0], CALLBACK, "PromptDone", None,
                                 None, Gio.DBusCallFlags.NONE, -1, None, None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_stdin(self, channel, condition, loop):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        how = line.strip()
        if how in ("password", "cancel") and self.waiting:
            self.answer(self.waiting.pop(0), how)
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answer", choices=("password", "cancel", "hold"), default="password")
    parser.add_argument("--log")
    args = parser.parse_args()
    prompter = Prompter(args)
    loop = GLib.MainLoop()
    prompter.connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)
    prompter.connection.register_object(OBJECT_PATH, node.interfaces[0], prompter.on_call, None, None)

    owned = []

    def acquired(*_):
        owned.append(True)
        print("READY", flush=True)

    def lost(*_):
        # Also called when the session ends; only a name never had is news.
        if not owned:
            print("the bus name %s is taken" % BUS_NAME, file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(prompter.connection, BUS_NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                   acquired, lost)
    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      prompter.on_stdin, loop)
    loop.run()


if __name__ == "__main__":
    main()
