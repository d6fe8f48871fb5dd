"""A recording HTTP server for tests, on a free 127.0.0.1 port.

Prints "PORT n" on its first line. Every request is appended to OUT/requests.jsonl as one JSON
line (method, path, query, headers, body) before it is answered. The answer (status, content
type, body, delay in seconds) is read from OUT/script.json at each request, so a test can
change it between requests; without the file: 200, application/json, "{}". The body may be
given as bytes ("body64", base64), sent "repeat" times, without a Content-Length ("length":
false, the end of the connection ends it) or cut off after "cut" bytes by closing the
connection (the announced length stays the whole).
"""
import argparse
import base64
import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--out", required=True)
args = parser.parse_args()
lock = threading.Lock()


def script():
    try:
        with open(os.path.join(args.out, "script.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        url = urllib.parse.urlsplit(self.path)
        record = {
            "method": self.command,
            "path": url.path,
            "query": url.query,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("utf-8", errors="replace"),
        }
        with lock:
            with open(os.path.join(args.out, "requests.jsonl"), "a", encoding="utf-8") as f:
                f.write(json.dumps(record) + "\n")
        s = script()
        delay = float(s.get("delay", 0))
        if delay:
            time.sleep(delay)
        if "body64" in s:
            answer = base64.b64decode(s["body64"])
        else:
            answer = s.get("body", "{}").encode("utf-8")
        repeat = int(s.get("repeat", 1))
        cut = s.get("cut")
        length = s.get("length", True)
        self.send_response(int(s.get("status", 200)))
        if s.get("content_type", "application/json") :
            self.send_header("Content-Type", s.get("content_type", "application/json"))
        if length:
            self.send_header("Content-Length", str(len(answer) * repeat))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        written = 0
        try:
            for _ in range(repeat):
                if cut is not None and written + len(answer) >= int(cut):
                    self.wfile.write(answer[:int(cut) - written])
                    self.wfile.flush()
                    self.close_connection = True
                    return
                self.wfile.write(answer)
                written += len(answer)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True  # the client stopped reading

    do_GET = do_POST = do_PUT = do_DELETE = handle_any

    def log_message(self, fmt, *a):
        sys.stderr.write(fmt % a + "\n")


ThreadingHTTPServer.daemon_threads = True
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
