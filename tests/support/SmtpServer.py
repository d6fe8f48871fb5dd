"""A real SMTP server on 127.0.0.1 for the mail tests (aiosmtpd).

Prints "PORT <n>" once it listens. Every message accepted is written to the output folder
as NNNN.eml (the bytes received) and NNNN.json (envelope, and the message as Python's own
e-mail parser reads it). Every command received goes to commands.jsonl; AUTH lines are
logged without their credentials.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys

try:
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
except ImportError as e:  # the fixture turns this into a visible skip
    print(f"UNAVAILABLE {e}", flush=True)
    sys.exit(3)


def write_atomically(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


class Handler:
    def __init__(self, args):
        self.args = args
        self.count = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if self.args.no_8bitmime:
            responses = [r for r in responses if "8BITMIME" not in r]
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.args.refuse:
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.args.out, f"{self.count:04d}")
        content = envelope.original_content
        msg = email.message_from_bytes(content, policy=email.policy.default)
        parts = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            entry = {
                "content_type": part.get_content_type(),
                "charset": part.get_content_charset(),
                "transfer_encoding": str(part.get("Content-Transfer-Encoding", "")),
                "filename": part.get_filename(),
            }
            if part.get_content_maintype() == "text" and part.get_filename() is None:
                entry["text"] = part.get_content().replace("\r\n", "\n")
            else:
                entry["data_base64"] = base64.b64encode(part.get_payload(decode=True)).decode()
            parts.append(entry)
        sender = msg["from"].addresses[0] if msg["from"] else None
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "mail_options": envelope.mail_options,
            "login": session.login_data.decode() if isinstance(session.login_data, bytes) else None,
            "tls": server.tls_in_use,
            "headers": [[k, str(v)] for k, v in msg.raw_items()],
            "subject": str(msg["subject"]) if msg["subject"] is not None else None,
            "from_name": sender.display_name if sender else None,
            "from_address": sender.addr_spec if sender else None,
            "to": [a.addr_spec for a in msg["to"].addresses] if msg["to"] else [],
            "defects": [repr(d) for p in msg.walk() for d in p.defects],
            "parts": parts,
        }
        write_atomically(base + ".eml", content)
        write_atomically(base + ".json", json.dumps(info).encode())
        return "250 2.0.0 Message accepted"


class LoggingSMTP(SMTP):
    connections = 0

    def __init__(self, *a, log_path, implicit_tls, **kw):
        super().__init__(*a, **kw)
        LoggingSMTP.connections += 1
        self.connection_id = LoggingSMTP.connections
        self.log_path = log_path
        self.implicit_tls = implicit_tls
        for verb, method in list(self._smtp_methods.items()):
            self._smtp_methods[verb] = self._logged(verb, method)

    @property
    def tls_in_use(self):
        return self.implicit_tls or self._tls_protocol is not None

    def _logged(self, verb, method):
        async def run(arg):
            shown = (arg or "").split()[0] if verb == "AUTH" and arg else (arg or "")
            with open(self.log_path, "a") as f:
                f.write(json.dumps({"conn": self.connection_id, "tls": self.tls_in_use,
                                    "verb": verb, "arg": shown}) + "\n")
            await method(arg)
        return run


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", choices=["plain", "starttls", "smtps"], default="plain")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--out", required=True)
    p.add_argument("--no-8bitmime", action="store_true")
    p.add_argument("--refuse", action="append", default=[])
    args = p.parse_args()

    context = None
    if args.mode != "plain":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    handler = Handler(args)
    loop = asyncio.get_running_loop()
    log_path = os.path.join(args.out, "commands.jsonl")

    def factory():
        kw = dict(hostname="quorvel-test-smtp", loop=loop, log_path=log_path,
                  implicit_tls=args.mode == "smtps")
        # Benchmarks mail archives larger than aiosmtpd's 32 MB default.
        if os.environ.get("QUORVEL_SMTP_SIZE_LIMIT"):
            kw.update(data_size_limit=int(os.environ["QUORVEL_SMTP_SIZE_LIMIT"]))
        if args.mode == "starttls":
            kw.update(tls_context=context, require_starttls=True)
        if args.user:
            kw.update(authenticator=authenticator, auth_required=True,
                      auth_require_tls=args.mode == "starttls")
        return LoggingSMTP(handler, **kw)

    server = await loop.create_server(factory, host="127.0.0.1", port=0,
                                      ssl=context if args.mode == "smtps" else None)
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    await asyncio.Event().wait()


if __name__ == "__main__":
    asyncio.run(main())
