"""A stand-in for the fiscal-note reception service, on a free 127.0.0.1 port.

Prints "PORT n" on its first line. GET /<anything>/v1/nota answers one page of the notes of the
asked kind (`tipoNFe`), `page` and `size` from the query, in the service's page layout. The
notes come from OUT/notas.json ({"NF_E": [note, ...], ...}, read again when it changes) or,
with --gerar KIND:COUNT:BYTES, are made up at start (COUNT notes with an XML of about BYTES).
OUT/script.json, when present, is answered instead (status, content_type, body or body_hex), as the
recording HTTP server does. Every request's query is appended to OUT/requests.jsonl unless
--quiet.
"""
import argparse
import json
import math
import os
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--out", required=True)
parser.add_argument("--gerar")
parser.add_argument("--quiet", action="store_true")
args = parser.parse_args()
lock = threading.Lock()
state = {"mtime": None, "notas": {}}
pages = {}


def gerar(modelo):
    """Notes shaped like real ones: items that repeat, and a signature block that does not
    compress (real archives shrink about five times, not a hundred)."""
    import base64
    import random
    kind, count, size = modelo.split(":")
    count, size = int(count), int(size)
    rnd = random.Random(1)
    notas = []
    for i in range(1, count + 1):
        num = "%d" % i
        assinatura = base64.b64encode(rnd.randbytes(600)).decode()
        item = "<det nItem=\"%d\"><prod><cProd>%06d</cProd><xProd>Produto ção &amp; cia</xProd><vProd>%d.%02d</vProd></prod></det>"
        corpo, n = "", 0
        while len(corpo) < size - len(assinatura) - 120:
            n += 1
            corpo += item % (n, rnd.randrange(1000000), rnd.randrange(1000), rnd.randrange(100))
        xml = ('<?xml version="1.0" encoding="UTF-8"?><nfeProc n="%s">%s<Signature>%s</Signature></nfeProc>'
               % (num, corpo, assinatura))
        notas.append({"id": i, "cnpj": "12345678000195", "tipoAmbiente": "PRODUCAO", "tipoNFe": kind,
                      "codEmpresa": "01", "numNF": num, "serie": "1", "dataEmissao": "2026-01-15",
                      "dataSincronizacao": "2026-01-15", "numeroNFSe": "", "chave": "35260112345678000195%014d" % i,
                      "xml": xml, "xmlCancelamento": "", "cancelada": False, "gerouCobranca": False})
    return {kind: notas}


if args.gerar:
    state["notas"] = gerar(args.gerar)
    state["mtime"] = "gerado"


def notas():
    if state["mtime"] == "gerado":
        return state["notas"]
    path = os.path.join(args.out, "notas.json")
    try:
        st = os.stat(path)
        mtime = (st.st_ino, st.st_mtime_ns, st.st_size)
    except OSError:
        return {}
    with lock:
        if mtime != state["mtime"]:
            with open(path, encoding="utf-8") as f:
                state["notas"] = json.load(f)
            state["mtime"] = mtime
            pages.clear()
        return state["notas"]


def script():
    try:
        with open(os.path.join(args.out, "script.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def page_body(kind, page, size):
    key = (kind, page, size)
    todas = notas().get(kind, [])  # first: a changed notas.json clears the pages
    body = pages.get(key)
    if body is None:
        total = len(todas)
        content = todas[page * size:(page + 1) * size] if page >= 0 else []
        body = json.dumps({"content": content, "totalPages": math.ceil(total / size) if size else 0,
                           "totalElements": total, "number": page, "size": size},
                          ensure_ascii=False).encode("utf-8")
        pages[key] = body
    return body


if args.gerar:
    # Every page rendered before the port is announced: each client is timed on the same answers.
    kind = args.gerar.split(":")[0]
    for p in range(math.ceil(len(state["notas"][kind]) / 10)):
        page_body(kind, p, 10)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if not args.quiet:
            with lock:
                with open(os.path.join(args.out, "requests.jsonl"), "a", encoding="utf-8") as f:
                    f.write(json.dumps({"path": url.path, "query": url.query}) + "\n")
        s = script()
        if s is not None:
            status, ctype = int(s.get("status", 200)), s.get("content_type", "application/json")
            # The body travels as hex: an answer may hold bytes that are not UTF-8.
            body = bytes.fromhex(s["body_hex"]) if "body_hex" in s else s.get("body", "").encode("utf-8")
        else:
            q = dict(urllib.parse.parse_qsl(url.query))
            try:
                page, size = int(q.get("page", "0")), int(q.get("size", "20"))
            except ValueError:
                page, size = -1, 10
            status, ctype, body = 200, "application/json", page_body(q.get("tipoNFe", ""), page, size)
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, fmt, *a):
        pass


ThreadingHTTPServer.daemon_threads = True
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
