#!/usr/bin/env python3
"""Loopback HTTPS server for the update tests.

Usage: https_server.py ROOT CERT KEY [LOG]. Serves files of ROOT (GET and
HEAD, each with the file's Last-Modified), prints the port on its first line;
with LOG, appends each request's method and path to that file. While a file
named "headlength" is in ROOT, HEAD answers send its text as Content-Length
(none at all when it is empty). Special paths: /short/<name> announces one byte more than it sends,
/slow/<name> sends the file in small pieces with pauses (every file, while a
file named "slow" is in ROOT), /moved redirects to
/led/tools/qmplay_update.txt, /fail answers 500.
"""
import email.utils
import http.server
import os
import ssl
import sys
import time

ROOT, CERT, KEY = sys.argv[1], sys.argv[2], sys.argv[3]
LOG = sys.argv[4] if len(sys.argv) > 4 else None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self, name):
        path = os.path.join(ROOT, os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def logged(self):
        if LOG:
            with open(LOG, "a") as f:
                f.write(self.command + " " + self.path + "\n")

    def modified(self, name):
        path = os.path.join(ROOT, os.path.basename(name))
        self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(path), usegmt=True))

    def do_HEAD(self):
        self.logged()
        data = self.body(self.path)
        if data is None:
            self.send_response(404)
            self.send_header("Content-Length", "7")
            self.end_headers()
            return
        self.send_response(200)
        special = os.path.join(ROOT, "headlength")
        if os.path.exists(special):
            with open(special) as f:
                length = f.read().strip()
            if length:
                self.send_header("Content-Length", length)
        else:
            self.send_header("Content-Length", str(len(data)))
        self.modified(self.path)
        self.end_headers()

    def do_GET(self):
        p = self.path
        self.logged()
        if p == "/fail":
            return self.plain(500, b"no")
        if p == "/moved":
            self.send_response(302)
            self.send_header("Location", "/led/tools/qmplay_update.txt")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        kind, _, name = p.strip("/").partition("/")
        data = self.body(name if kind in ("short", "slow") else p)
        if data is None:
            return self.plain(404, b"missing")
        if kind == "short":
            self.send_response(200)
            self.send_header("Content-Length", str(len(data) + 1))
            self.end_headers()
            self.wfile.write(data)
            self.wfile.flush()
            # The connection stays open with the last byte never sent: the
            # download must end by its own time-out.
            time.sleep(40)
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.modified(name if kind == "slow" else p)
        self.end_headers()
        if kind == "slow" or os.path.exists(os.path.join(ROOT, "slow")):
            for i in range(0, len(data), 1024):
                try:
                    self.wfile.write(data[i:i + 1024])
                    self.wfile.flush()
                except OSError:
                    return
                time.sleep(0.05)
        else:
            self.wfile.write(data)

    def plain(self, code, text):
        self.send_response(code)
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        self.wfile.write(text)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(CERT, KEY)
server.socket = ctx.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
