#!/usr/bin/env python3
"""A stand-in for the network receiver, written from the link's byte tables.

It plays several original receivers at once (one listening port each, on
127.0.0.1), answers as an original does (no mark in its verification answer),
and checks every payload it gets from a controller: the frame, the
verification request, the file checks, headers, chunks at the agreed chunk
size, resume offsets, file times, the commit image and command packets. It
also notes every request that comes within 10 ms of the answer before it.

    standin.py CONFIG.json REPORT.json

CONFIG: {"players": [{"name", "root", "mode": accept|refuse|silent|cut,
         "cut_after_chunks", "user", "password", "copy_folder",
         "colour": [r, g, b] (its display, for monitoring frames)}]}

Monitoring: an 'E' 1 request (12 bytes) sets the player's capture settings,
an 'E' 2 (3 bytes) asks with the settings kept; each is answered, then a
frame of the asked size in the player's colour (grey at colour 2) goes back
as a picture file ('F' 'F': header, chunks, last chunk), each packet after
the controller's answer to the one before.
It prints "PORTS p1 p2 ..." once it listens, serves until its standard input
closes, then writes REPORT (per player: what it saw and its faults).
"""

import json
import os
import re
import selectors
import socket
import sys
import time
from datetime import datetime

MAGIC = b"QM"
XOR_START = 0x5A          # the start value of the chained XOR our link uses
CHUNK_SIZES = {0: 256, 1: 512, 2: 1024, 3: 2048, 4: 4096, 5: 6144}
TIME_RE = re.compile(rb"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
PAUSE = 0.010             # an original needs this long after its answer


def frame(payload):
    r = XOR_START
    out = bytearray()
    for p in payload:
        out.append(p ^ r)
        r ^= p
    return MAGIC + len(payload).to_bytes(2, "big") + bytes([r]) + bytes(5) + bytes(out) + MAGIC


def reply(code, data=b""):
    return b"Q\x01" + bytes([code]) + data


def gbk(b):
    return b.decode("gbk", errors="replace")


class Player:
    def __init__(self, cfg):
        self.cfg = cfg
        self.name = cfg["name"]
        self.root = cfg["root"]
        self.mode = cfg.get("mode", "accept")
        self.cut_after = cfg.get("cut_after_chunks", -1)
        self.rep = {"name": self.name, "connections": 0, "handshakes": [], "checks": [],
                    "headers": [], "chunks": [], "resumes": [], "times": [], "commits": [],
                    "commands": [], "looks": [], "frames": 0, "faults": [], "closest_ms": None,
                    "files": {}}
        self.look = None          # capture settings of the last 'E' 1
        self.cuts_done = 0

    def fault(self, text):
        self.rep["faults"].append(text)

    def local(self, target):
        """The file a target names, below this player's root."""
        t = gbk(target).replace("\\", "/")
        if len(t) >= 2 and t[1] == ":":
            t = t[2:]
        parts = [p for p in t.split("/") if p not in ("", ".", "..")]
        return os.path.join(self.root, *parts)


class Conn:
    def __init__(self, player, sock):
        self.p = player
        self.sock = sock
        self.buf = b""
        self.last_answer = None
        self.verified = False
        self.chunk = 4096
        self.copy_rule = 0
        self.copy_folder = ""
        self.chunks_seen = 0
        self.cur = None       # transfer in progress
        self.picture = []     # picture packets still to send, each after an answer
        self.picture_out = False  # a picture packet waits for its answer

    def send(self, payload, answer=True):
        self.sock.sendall(frame(payload))
        # Only an answer asks the controller for its pause; a picture packet
        # of our own is answered at once.
        self.last_answer = time.monotonic() if answer else None

    def feed(self, data):
        self.buf += data
        while True:
            if len(self.buf) < 12:
                return True
            if self.buf[:2] != MAGIC:
                self.p.fault("bytes before a frame's magic")
                return False
            n = int.from_bytes(self.buf[2:4], "big")
            if len(self.buf) < n + 12:
                return True
            f, self.buf = self.buf[:n + 12], self.buf[n + 12:]
            if f[10 + n:12 + n] != MAGIC:
                self.p.fault("frame trailer")
                return False
            if n < 1:
                self.p.fault("empty payload")
                return False
            r = XOR_START
            payload = bytearray()
            for b in f[10:10 + n]:
                c = b ^ r
                payload.append(c)
                r ^= c
            if f[4] != r:
                self.p.fault("frame check byte")
                return False
            now = time.monotonic()
            if self.last_answer is not None:
                gap = (now - self.last_answer) * 1000.0
                c = self.p.rep["closest_ms"]
                self.p.rep["closest_ms"] = gap if c is None else min(c, gap)
                if now - self.last_answer < PAUSE:
                    self.p.fault("a request %.2f ms after the answer before it" % gap)
            if not self.packet(bytes(payload)):
                return False

    # One request; False closes the connection.
    def packet(self, q):
        p = self.p
        if p.mode == "silent":
            return True
        if q[:3] == b"Q\x00\x00":
            return self.handshake(q)
        if q[:2] == b"Q\x01":
            return self.picture_answer(q)
        if not self.verified:
            p.fault("a packet before the verification: %r" % q[:2])
            return True
        if q[:2] == b"QQ":
            return self.check(q)
        if q[:2] == b"FG":
            return self.file(q)
        if q[:2] == b"FP":
            return self.commit(q)
        if q[:1] == b"P":
            return self.command(q)
        if q[:1] == b"E":
            return self.monitor(q)
        p.fault("unknown packet %r" % q[:2])
        self.send(reply(1))
        return True

    def handshake(self, q):
        p = self.p
        if len(q) < 9:
            p.fault("verification shorter than its head")
            return True
        chunk, tout, test, rule = q[3], q[4], q[5], q[6]
        if chunk not in CHUNK_SIZES:
            p.fault("chunk code %d" % chunk)
        if tout > 49:
            p.fault("time-out code %d" % tout)
        if test not in (0, 1) or rule not in (0, 1, 2):
            p.fault("test flag %d or copy rule %d" % (test, rule))
        body = q[9:]
        if not body.endswith(b"\x01"):
            p.fault("verification fields not ended by 1")
        fields = body.split(b"\x01")[:-1]
        if len(fields) < 5:
            p.fault("verification with %d fields" % len(fields))
            fields += [b""] * (5 - len(fields))
        user, pw, folder, mac, screens = fields[:5]
        p.rep["handshakes"].append({"chunk": chunk, "timeout": tout, "test": test, "rule": rule,
                                    "user": gbk(user), "password": gbk(pw), "copy_folder": gbk(folder),
                                    "mac": gbk(mac), "fields": len(fields)})
        ok = p.mode != "refuse" and gbk(user) == p.cfg.get("user", "") and gbk(pw) == p.cfg.get("password", "")
        self.chunk = CHUNK_SIZES.get(chunk, 4096)
        self.copy_rule = rule
        self.copy_folder = p.cfg.get("copy_folder", "C:\\play\\copy\\")
        self.verified = ok
        app = "C:\\play\\"
        self.send(b"Q\x00\x01" + bytes([1 if ok else 2]) + self.copy_folder.encode("gbk") + b"\x01" +
                  app.encode("gbk") + b"\x01")
        return True

    def check(self, q):
        p = self.p
        if not q.endswith(b"\x01"):
            p.fault("file check not ended by 1")
        f = q[2:].split(b"\x01")
        if len(f) != 4 or f[3] != b"":
            p.fault("file check with %d fields" % (len(f) - 1))
            self.send(reply(1))
            return True
        target, size, when = f[0], f[1], f[2]
        if not size.isdigit():
            p.fault("file check size %r" % size)
        if not TIME_RE.match(when):
            p.fault("file check time %r" % when)
        if self.copy_rule != 1 and not gbk(target).startswith(self.copy_folder):
            p.fault("target %s outside the copy folder" % gbk(target))
        path = p.local(target)
        has = False
        if os.path.isfile(path):
            st = os.stat(path)
            has = str(st.st_size).encode() == size and \
                datetime.fromtimestamp(int(st.st_mtime)).strftime("%Y-%m-%d %H:%M:%S").encode() == when
        p.rep["checks"].append({"target": gbk(target), "size": int(size or b"0"), "time": gbk(when),
                                "answer": 2 if has else 1})
        self.send(reply(2 if has else 1))
        return True

    def file(self, q):
        p = self.p
        phase = q[2] if len(q) > 2 else -1
        if phase == 0:
            n = q[3]
            digits = q[4:4 + n]
            if not digits.isdigit() or len(digits) != n:
                p.fault("header size digits %r" % digits)
                self.send(reply(0))
                return True
            target = q[4 + n:]
            size = int(digits)
            path = p.local(target)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            temp = path + ".qm"
            have = os.path.getsize(temp) if os.path.exists(temp) else 0
            if have > size:
                open(temp, "wb").close()
                have = 0
            self.cur = {"target": target, "path": path, "temp": temp, "size": size, "pos": have,
                        "expect_pct": None, "done": False}
            p.rep["headers"].append({"target": gbk(target), "size": size, "resume": have})
            if have > 0:
                p.rep["resumes"].append({"target": gbk(target), "at": have})
                d = str(have).encode()
                self.send(reply(3, bytes([len(d)]) + d))
            else:
                open(temp, "wb").close()
                self.send(reply(1))
            return True
        if phase in (1, 2):
            c = self.cur
            if c is None or c["done"]:
                p.fault("a chunk without its header")
                self.send(reply(1))
                return True
            if p.mode == "cut" and p.cut_after >= 0 and p.cuts_done == 0 and self.chunks_seen >= p.cut_after:
                p.cuts_done += 1
                return False
            self.chunks_seen += 1
            data = q[5:]
            left = c["size"] - c["pos"]
            if phase == 1 and len(data) != self.chunk:
                p.fault("chunk of %d bytes at chunk size %d" % (len(data), self.chunk))
            if phase == 2 and (len(data) != left or len(data) > self.chunk):
                p.fault("last chunk of %d bytes, %d left" % (len(data), left))
            if phase == 1 and len(data) >= left:
                p.fault("a middle chunk reaches the end of the file")
            with open(c["temp"], "ab") as f:
                f.write(data)
            c["pos"] += len(data)
            pct = round(c["pos"] * 100 / c["size"]) if c["size"] else 0
            if abs(q[3] - pct) > 1:
                p.fault("file percentage %d, %d expected" % (q[3], pct))
            if q[4] > 100:
                p.fault("run percentage %d" % q[4])
            p.rep["chunks"].append({"target": gbk(c["target"]), "len": len(data), "chunk": self.chunk,
                                    "last": phase == 2})
            if phase == 2:
                c["done"] = True
            self.send(reply(1))
            return True
        if phase == 3:
            c = self.cur
            when = q[4:]
            if q[3] != 100:
                p.fault("file time byte 3 is %d" % q[3])
            if not TIME_RE.match(when):
                p.fault("file time %r" % when)
            if c is None or not c["done"] or c["pos"] != c["size"]:
                p.fault("file time before the file is whole")
            else:
                t = datetime.strptime(when.decode(), "%Y-%m-%d %H:%M:%S").timestamp()
                os.utime(c["temp"], (t, t))
                os.replace(c["temp"], c["path"])
                p.rep["times"].append({"target": gbk(c["target"]), "time": when.decode()})
            self.cur = None
            self.send(reply(1))
            return True
        p.fault("file phase %d" % phase)
        self.send(reply(1))
        return True

    def commit(self, q):
        p = self.p
        if len(q) != 1005 or q[2] != 0 or q[3] != 0:
            p.fault("commit of %d bytes, head %r" % (len(q), q[:4]))
        b = q[4:]
        if len(b) < 200:
            self.send(reply(1))
            return True
        name = b[100:200].split(b"\x00")[0]
        p.rep["commits"].append({"command": b[10], "screen": b[11], "kind": b[13], "play": b[14],
                                 "file_kind": b[15], "mode": b[16], "count": b[17],
                                 "start": b[38:46].decode("latin-1"), "duration": b[46:54].decode("latin-1"),
                                 "film": b[54:62].decode("latin-1"), "name": gbk(name)})
        if b[10] not in (20, 30):
            p.fault("commit command %d" % b[10])
        if b[13] == 1 and name:
            p.fault("a command commit with a file name")
        if b[13] != 1 and not name:
            p.fault("a layout commit without a file name")
        self.send(reply(1))
        return True

    def monitor(self, q):
        p = self.p
        sub = q[1] if len(q) > 1 else -1
        if sub == 1:
            if len(q) != 12:
                p.fault("full monitoring request of %d bytes" % len(q))
                self.send(reply(1))
                return True
            look = {"sub": 1, "cell": q[2], "cells": q[3], "width": int.from_bytes(q[4:6], "big"),
                    "height": int.from_bytes(q[6:8], "big"), "normal": q[8], "full": q[9], "colour": q[10],
                    "quality": q[11]}
            if look["cells"] > 5 or look["colour"] > 2 or look["quality"] > 4 or look["normal"] > 1:
                p.fault("monitoring settings %r" % look)
            if not (1 <= look["width"] <= 8192 and 1 <= look["height"] <= 8192):
                p.fault("monitoring size %dx%d" % (look["width"], look["height"]))
            p.look = look
            p.rep["looks"].append(look)
        elif sub in (2, 22):
            if len(q) != 3:
                p.fault("short monitoring request of %d bytes" % len(q))
            p.rep["looks"].append({"sub": sub, "cell": q[2] if len(q) > 2 else -1})
            if p.look is None:
                p.fault("a short monitoring request before any full one")
        else:
            p.rep["looks"].append({"sub": sub})
        self.send(reply(1))
        if sub == 22 or p.look is None or not (1 <= p.look["width"] <= 8192 and 1 <= p.look["height"] <= 8192):
            return True
        rgb = list(p.cfg.get("colour", [255, 0, 0]))
        if p.look["colour"] == 2:
            v = sum(rgb) // 3
            rgb = [v, v, v]
        data = bmp(p.look["width"], p.look["height"], rgb)
        digits = str(len(data)).encode()
        packets = [b"FF\x00" + bytes([len(digits)]) + digits]
        step = self.chunk
        for at in range(0, len(data), step):
            part = data[at:at + step]
            last = at + step >= len(data)
            pct = round((at + len(part)) * 100 / len(data))
            packets.append(b"FF" + bytes([2 if last else 1, pct, pct]) + part)
        self.picture = packets[1:]
        self.picture_out = True
        p.rep["frames"] += 1
        self.send(packets[0], answer=False)
        return True


    def picture_answer(self, q):
        if len(q) < 3 or q[2] != 1:
            self.p.fault("picture packet answered %r" % q[:3])
            self.picture = []
            self.picture_out = False
            return True
        if not self.picture_out:
            self.p.fault("an answer to nothing: %r" % q)
            return True
        self.picture_out = bool(self.picture)
        if self.picture:
            self.send(self.picture.pop(0), answer=False)
        return True

    def command(self, q):
        p = self.p
        if len(q) not in (6, 13):
            p.fault("command of %d bytes" % len(q))
        entry = {"code": q[1] if len(q) > 1 else -1,
                 "screen": int.from_bytes(q[2:4], "big") if len(q) >= 4 else -1}
        if len(q) >= 13:
            entry["clock"] = [int.from_bytes(q[6:8], "big")] + list(q[8:13])
        p.rep["commands"].append(entry)
        self.send(reply(1))
        return True


def bmp(width, height, rgb):
    """A 24-bit BMP of one colour."""
    row = bytes([rgb[2], rgb[1], rgb[0]]) * width
    row += bytes((4 - len(row) % 4) % 4)
    data = row * height
    head = b"BM" + (54 + len(data)).to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little")
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little") + \
        (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(4) + len(data).to_bytes(4, "little") + \
        bytes(16)
    return head + info + data


def main():
    cfg = json.load(open(sys.argv[1]))
    report_path = sys.argv[2]
    sel = selectors.DefaultSelector()
    players, ports = [], []
    for pc in cfg["players"]:
        pl = Player(pc)
        os.makedirs(pl.root, exist_ok=True)
        srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        srv.bind(("127.0.0.1", 0))
        srv.listen(8)
        srv.setblocking(False)
        sel.register(srv, selectors.EVENT_READ, ("listen", pl))
        players.append(pl)
        ports.append(srv.getsockname()[1])
    sel.register(sys.stdin, selectors.EVENT_READ, ("stdin", None))
    print("PORTS " + " ".join(str(p) for p in ports), flush=True)
    running = True
    while running:
        for key, _ in sel.select(timeout=1.0):
            kind, obj = key.data
            if kind == "stdin":
                line = sys.stdin.readline()
                if not line:
                    running = False
                continue
            if kind == "listen":
                sock, _ = key.fileobj.accept()
                sock.setblocking(True)
                sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                obj.rep["connections"] += 1
                sel.register(sock, selectors.EVENT_READ, ("conn", Conn(obj, sock)))
                continue
            conn = obj
            try:
                data = key.fileobj.recv(65536)
            except OSError:
                data = b""
            if not data or not conn.feed(data):
                sel.unregister(key.fileobj)
                key.fileobj.close()
    for pl in players:
        for dirpath, _, names in os.walk(pl.root):
            for n in names:
                full = os.path.join(dirpath, n)
                st = os.stat(full)
                pl.rep["files"][os.path.relpath(full, pl.root)] = {
                    "size": st.st_size,
                    "time": datetime.fromtimestamp(int(st.st_mtime)).strftime("%Y-%m-%d %H:%M:%S")}
    with open(report_path + ".tmp", "w") as f:
        json.dump({"players": [pl.rep for pl in players]}, f, indent=1)
    os.replace(report_path + ".tmp", report_path)


if __name__ == "__main__":
    main()
