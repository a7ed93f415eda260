#!/usr/bin/python3
"""A loopback mail server for the mail sender's tests.

Usage: SmtpTestServer.py OUT_DIR [--user U --password P] [--refuse ADDRESS]...

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once it accepts connections.
Every letter it takes is decoded into OUT_DIR/<n>/ with the standard library's own mail
parser, so the test checks what a mail program would show:
  envelope.txt     "FROM <addr>" and one "RCPT <addr>" per envelope recipient
  headers.txt      "<Name>: <decoded value>" per header
  addresses.txt    "<Field>\t<display name>\t<address>" per address of From, To and Cc
  body.txt         the text part, decoded to UTF-8
  files/<name>     each attachment under its decoded file name; a zip archive is also
                   unpacked into files/<name>.d/
With --user and --password the server asks for a login (without TLS, on loopback) and
refuses any other; recipients given with --refuse are refused with 550.
"""
import argparse
import asyncio
import email
import email.header
import email.policy
import io
import os
import socket
import sys
import zipfile

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Handler:
    def __init__(self, out_dir, refused):
        self.out_dir = out_dir
        self.refused = {r.lower() for r in refused}
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        folder = os.path.join(self.out_dir, str(self.count))
        os.makedirs(os.path.join(folder, "files"))
        with open(os.path.join(folder, "envelope.txt"), "w", encoding="utf-8") as f:
            f.write("FROM %s\n" % envelope.mail_from)
            for r in envelope.rcpt_tos:
                f.write("RCPT %s\n" % r)
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        with open(os.path.join(folder, "headers.txt"), "w", encoding="utf-8") as f:
            for name, value in message.items():
                f.write("%s: %s\n" % (name, str(value).replace("\n", " ")))
        with open(os.path.join(folder, "addresses.txt"), "w", encoding="utf-8") as f:
            for field in ("From", "To", "Cc"):
                if message[field] is not None:
                    for a in message[field].addresses:
                        f.write("%s\t%s\t%s\n" % (field, a.display_name, a.addr_spec))
        for part in message.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            if name is None and part.get_content_type() == "text/plain":
                with open(os.path.join(folder, "body.txt"), "w", encoding="utf-8") as f:
                    f.write(part.get_content())
                continue
            data = part.get_payload(decode=True)
            path = os.path.join(folder, "files", os.path.basename(name or "unnamed"))
            with open(path, "wb") as f:
                f.write(data)
            if path.lower().endswith(".zip"):
                with zipfile.ZipFile(io.BytesIO(data)) as z:
                    for info in z.infolist():
                        target = os.path.join(path + ".d", os.path.basename(info.filename))
                        os.makedirs(os.path.dirname(target), exist_ok=True)
                        with open(target, "wb") as out:
                            out.write(z.read(info))
        # The folder is complete once this file exists.
        open(os.path.join(folder, "done"), "w").close()
        return "250 Message accepted"


class Authenticator:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login == self.user and \
            auth_data.password == self.password
        # handled=False: the server answers the refusal itself (535).
        return AuthResult(success=ok, handled=False)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out_dir")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--refuse", action="append", default=[])
    a = p.parse_args()
    os.makedirs(a.out_dir, exist_ok=True)
    kwargs = {}
    if a.user is not None:
        kwargs = dict(authenticator=Authenticator(a.user, a.password or ""), auth_required=True,
                      auth_require_tls=False)
    # A free port (the server checks itself by connecting to it, so it needs one up front).
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    controller = Controller(Handler(a.out_dir, a.refuse), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print("PORT %d" % port, flush=True)
    try:
        sys.stdin.read()  # until the test closes our input
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
