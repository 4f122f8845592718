#!/usr/bin/env python3
"""File transfer end to end: a controller of our own, with the file packets
written from the link's byte tables, sends files to the real qmnetnet over
loopback. The receiver runs from a temporary program folder (the fixture of
netclient_e2e.py) whose qmplay.ini names a root folder (NetRoot) beneath
which every peer path lands, under TZ=Europe/Berlin.

Usage: netxfer_e2e.py PROGRAM_DIR   (the folder holding qmnetnet and qmnet/)
Every wait is bounded; a missing module or program fails, never skips.
"""

import calendar
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netclient_e2e as nc  # noqa: E402

CHUNK = {0: 256, 1: 512, 2: 1024, 3: 2048, 4: 4096, 5: 6144}
OK = b"Q\1\1"
HAVE = b"Q\1\2"
SUMMER = "2026-07-15 12:34:56"          # Berlin summer time: 10:34:56 UTC
SUMMER_UTC = calendar.timegm((2026, 7, 15, 10, 34, 56, 0, 0, 0))
WINTER = "2026-01-10 08:00:00"


# ------------------------------------------------------------ the packets

def ansi(text):
    return text.encode("gbk") if isinstance(text, str) else text


def verify_request(chunk_code):
    """Verification of entry 1 (user, password, the adapter) with a chunk code."""
    p = bytearray(b"Q\0\0")
    p += bytes([chunk_code, 1, 0, 0])   # chunk code, time-out code, test mode, copy rule
    p += b"\0\0"
    for t in ("op", "pw", "", nc.local_mac(), ""):
        p += t.encode("latin-1") + b"\1"
    return bytes(p)


def check(target, size, when):
    return b"QQ" + ansi(target) + b"\1" + str(size).encode() + b"\1" + when.encode() + b"\1"


def header(target, size):
    digits = str(size).encode()
    return b"FG\0" + bytes([len(digits)]) + digits + ansi(target)


def data(phase, file_pc, run_pc, payload):
    return b"FG" + bytes([phase, file_pc, run_pc]) + payload


def file_time(when):
    return b"FG\3" + bytes([100]) + when.encode()


def resume_answer(offset):
    digits = str(offset).encode()
    return b"Q\1\3" + bytes([len(digits)]) + digits


def content(size, seed=0):
    return bytes((i * 7 + seed + (i >> 8)) & 0xFF for i in range(size))


class Transfer(unittest.TestCase):
    """One receiver for the class; the cases run in order on it."""

    @classmethod
    def setUpClass(cls):
        cls.rx = nc.Receiver()
        cls.root = os.path.join(cls.rx.tmp, "root")
        cls.outside = os.path.join(cls.rx.tmp, "outside")
        os.makedirs(os.path.join(cls.root, "media"))
        os.makedirs(cls.outside)
        cls.rx.ini_extra = "NetRoot=" + cls.root + "\r\n"
        cls.rx.env_extra = {"TZ": "Europe/Berlin"}
        try:
            cls.rx.start()
        except BaseException:
            cls.rx.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.rx.stop()

    # -- helpers

    def connect(self, chunk_code=4):
        """A verified connection; retries while the slot still holds the last one."""
        deadline = time.monotonic() + 20
        last = None
        while time.monotonic() < deadline:
            peer = nc.Peer(self.rx.ports[0])
            peer.send(verify_request(chunk_code))
            last = peer.read(8)
            if last is not None and last[:4] == b"Q\0\1\1":
                return peer
            peer.close()
            time.sleep(0.3)
        self.fail(f"no verification: last answer {last!r}; " + self.rx.output())

    def bye(self, peer):
        peer.close()
        time.sleep(0.3)

    def ask(self, peer, payload, timeout=10):
        peer.send(payload)
        return peer.read(timeout)

    def no_answer(self, peer, payload, secs=1.5):
        peer.send(payload)
        got = peer.read(secs)
        self.assertIsNone(got, f"an answer came to {payload[:40]!r}: {got!r}")

    def local(self, rel):
        return os.path.join(self.root, *rel.split("/"))

    def send_chunks(self, peer, body, chunk, start=0):
        """Chunks and the last chunk from start on, each answered 'Q' 1 1."""
        sent = start
        size = len(body)
        while sent < size:
            last = sent + chunk >= size
            n = size - sent if last else chunk
            part = body[sent:sent + n]
            sent += n
            pc = round(sent * 100 / size)
            self.assertEqual(self.ask(peer, data(2 if last else 1, pc, pc, part)), OK, f"chunk ending at {sent}")

    def send_file(self, peer, target, body, chunk, when=SUMMER, with_check=True):
        if with_check:
            self.assertEqual(self.ask(peer, check(target, len(body), when)), OK)
        self.assertEqual(self.ask(peer, header(target, len(body))), OK)
        self.send_chunks(peer, body, chunk)
        self.assertEqual(self.ask(peer, file_time(when)), OK)

    def alive(self):
        self.assertIsNone(self.rx.program.poll(), "qmnetnet ended: " + self.rx.output())

    # -- the cases

    def test_01_sizes_at_every_chunk_code_arrive_byte_equal(self):
        for code, chunk in CHUNK.items():
            peer = self.connect(code)
            for name, size in (("one byte", 1), ("below a chunk", chunk - 1), ("a multiple", 2 * chunk),
                               ("a remainder", 2 * chunk + 7)):
                with self.subTest(code=code, case=name):
                    rel = f"media/c{code}_{size}.bin"
                    body = content(size, code)
                    self.send_file(peer, rel, body, chunk)
                    with open(self.local(rel), "rb") as f:
                        self.assertEqual(f.read(), body)
                    self.assertFalse(os.path.exists(self.local(rel) + ".qm"))
            self.bye(peer)

    def test_02_a_gbk_name_lands_under_its_own_name(self):
        peer = self.connect(2)
        name = "media/节目一.bin"
        body = content(3000, 5)
        self.send_file(peer, name, body, 1024)
        with open(self.local(name), "rb") as f:
            self.assertEqual(f.read(), body)
        self.bye(peer)

    def test_03_check_answers_2_after_a_transfer_with_the_summer_time_kept(self):
        peer = self.connect(4)
        rel = "media/summer.bin"
        body = content(10000, 9)
        self.send_file(peer, rel, body, 4096)
        self.assertEqual(int(os.stat(self.local(rel)).st_mtime), SUMMER_UTC)
        self.assertEqual(self.ask(peer, check(rel, len(body), SUMMER)), HAVE)
        # Another size or another time: send it.
        self.assertEqual(self.ask(peer, check(rel, len(body) + 1, SUMMER)), OK)
        self.assertEqual(self.ask(peer, check(rel, len(body), "2026-07-15 11:34:56")), OK)
        self.bye(peer)

    def test_04_peer_gone_mid_file_then_resume_byte_equal(self):
        rel = "media/resume.bin"
        old = b"the old version"
        with open(self.local(rel), "wb") as f:
            f.write(old)
        body = content(5 * 1024 + 100, 3)
        peer = self.connect(2)
        self.assertEqual(self.ask(peer, check(rel, len(body), SUMMER)), OK)
        self.assertEqual(self.ask(peer, header(rel, len(body))), OK)
        for k in range(2):
            self.assertEqual(self.ask(peer, data(1, 20, 20, body[k * 1024:(k + 1) * 1024])), OK)
        peer.close()
        time.sleep(1.0)
        self.alive()
        with open(self.local(rel), "rb") as f:
            self.assertEqual(f.read(), old, "the old target changed")
        with open(self.local(rel) + ".qm", "rb") as f:
            self.assertEqual(f.read(), body[:2048], "the temporary file was not kept")

        peer = self.connect(2)
        self.assertEqual(self.ask(peer, check(rel, len(body), SUMMER)), OK)
        self.assertEqual(self.ask(peer, header(rel, len(body))), resume_answer(2048))
        self.send_chunks(peer, body, 1024, start=2048)
        self.assertEqual(self.ask(peer, file_time(SUMMER)), OK)
        with open(self.local(rel), "rb") as f:
            self.assertEqual(f.read(), body)
        self.assertFalse(os.path.exists(self.local(rel) + ".qm"))
        self.bye(peer)

    def test_05_a_changed_source_restarts_from_the_start(self):
        rel = "media/changed.bin"
        first = content(4096, 1)
        peer = self.connect(2)
        self.assertEqual(self.ask(peer, check(rel, len(first), SUMMER)), OK)
        self.assertEqual(self.ask(peer, header(rel, len(first))), OK)
        self.assertEqual(self.ask(peer, data(1, 25, 25, first[:1024])), OK)
        peer.close()
        time.sleep(1.0)
        self.alive()
        for name, second, when in (("another time", content(4096, 2), WINTER),
                                   ("another size", content(4000, 4), SUMMER)):
            with self.subTest(name):
                peer = self.connect(2)
                self.assertEqual(self.ask(peer, check(rel, len(second), when)), OK)
                self.assertEqual(self.ask(peer, header(rel, len(second))), OK, "resumed a different source")
                self.assertEqual(self.ask(peer, data(1, 25, 25, second[:1024])), OK)
                peer.close()
                time.sleep(1.0)
        peer = self.connect(2)
        final = content(4000, 4)
        self.assertEqual(self.ask(peer, check(rel, len(final), SUMMER)), OK)
        self.assertEqual(self.ask(peer, header(rel, len(final))), resume_answer(1024))
        self.send_chunks(peer, final, 1024, start=1024)
        self.assertEqual(self.ask(peer, file_time(SUMMER)), OK)
        with open(self.local(rel), "rb") as f:
            self.assertEqual(f.read(), final)
        self.bye(peer)

    def test_06_an_oversize_temporary_file_is_emptied(self):
        rel = "media/over.bin"
        with open(self.local(rel) + ".qm", "wb") as f:
            f.write(b"\xEE" * 9000)
        body = content(700, 6)
        peer = self.connect(1)
        self.assertEqual(self.ask(peer, check(rel, len(body), SUMMER)), OK)
        self.assertEqual(self.ask(peer, header(rel, len(body))), OK)
        self.send_chunks(peer, body, 512)
        self.assertEqual(self.ask(peer, file_time(SUMMER)), OK)
        with open(self.local(rel), "rb") as f:
            self.assertEqual(f.read(), body)
        # Also without a file check before the header.
        with open(self.local(rel) + ".qm", "wb") as f:
            f.write(b"\xEE" * 9000)
        self.assertEqual(self.ask(peer, header(rel, 100)), OK)
        self.assertEqual(os.path.getsize(self.local(rel) + ".qm"), 0)
        self.bye(peer)

    def test_07_commit_moves_by_target_and_maps_the_layout_path(self):
        rel = "media/show.qmp"
        with open(self.local(rel), "wb") as f:
            f.write(b"old layout")
        body = content(1500, 8)
        peer = self.connect(2)
        # Header and chunks without a file time: the commit settles it.
        self.assertEqual(self.ask(peer, check("C:\\media\\show.qmp", len(body), SUMMER)), OK)
        self.assertEqual(self.ask(peer, header("C:\\media\\show.qmp", len(body))), OK)
        self.send_chunks(peer, body, 1024)
        with open(self.local(rel), "rb") as f:
            self.assertEqual(f.read(), b"old layout", "moved before the commit")
        image = bytearray(1001)
        image[10] = 20
        image[13] = 0
        path = b"C:\\media\\show.qmp"
        image[100:100 + len(path)] = path
        self.assertEqual(self.ask(peer, b"FP\0\0" + bytes(image)), OK)
        with open(self.local(rel), "rb") as f:
            self.assertEqual(f.read(), body)
        self.assertFalse(os.path.exists(self.local(rel) + ".qm"))
        b = self.rx.block()
        self.assertIsNotNone(b)
        want = self.local(rel).encode("gbk")
        self.assertEqual(b[100:100 + len(want)], want)
        self.assertEqual(b[100 + len(want):200], bytes(200 - 100 - len(want)))
        self.rx.player_takes()
        self.bye(peer)

    def test_08_hostile_targets_get_no_answer_and_write_nothing_outside(self):
        os.symlink(self.outside, os.path.join(self.root, "out"))
        os.symlink(os.path.join(self.outside, "t.bin"), os.path.join(self.root, "media", "lure.bin.qm"))
        before_tmp = sorted(os.listdir(self.rx.tmp))
        peer = self.connect(2)
        for name, target in (("dot dot", "../outside/a.bin"),
                             ("dot dot inside", "media/../../outside/b.bin"),
                             ("absolute", os.path.join(self.outside, "c.bin")),
                             ("absolute system", "/etc/qmxfer.bin"),
                             ("NUL", b"media/d.bin\0../../outside/d.bin"),
                             ("symlinked folder", "out/e.bin"),
                             ("symlinked temporary file", "media/lure.bin"),
                             ("drive with dot dot", "C:\\..\\outside\\f.bin"),
                             ("UNC with dot dot", "\\\\host\\share\\..\\..\\outside\\g.bin"),
                             ("UNC without a share", "\\\\host")):
            with self.subTest(name):
                if name == "symlinked temporary file":
                    # The target itself is a plain name: only its temporary file is refused.
                    self.assertEqual(self.ask(peer, check(target, 10, SUMMER)), OK)
                else:
                    self.no_answer(peer, check(target, 10, SUMMER))
                self.no_answer(peer, header(target, 10))
                self.no_answer(peer, data(2, 100, 100, b"0123456789"))
        # A target that is a link out is replaced by the file, never written through.
        os.symlink(os.path.join(self.outside, "u.bin"), os.path.join(self.root, "media", "linked.bin"))
        body = content(500, 1)
        self.send_file(peer, "media/linked.bin", body, 1024)
        self.assertFalse(os.path.islink(self.local("media/linked.bin")))
        with open(self.local("media/linked.bin"), "rb") as f:
            self.assertEqual(f.read(), body)
        self.assertEqual(os.listdir(self.outside), [])
        self.assertFalse(os.path.exists("/etc/qmxfer.bin"))
        self.assertEqual(sorted(os.listdir(self.rx.tmp)), before_tmp)
        self.alive()
        # Drive and UNC forms without a way out land beneath the root.
        for target, rel in (("C:\\media\\drive.bin", "media/drive.bin"),
                            ("\\\\host\\media\\unc.bin", "media/unc.bin")):
            with self.subTest(target):
                body = content(300, 2)
                self.send_file(peer, target, body, 1024)
                with open(self.local(rel), "rb") as f:
                    self.assertEqual(f.read(), body)
        self.bye(peer)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print("usage: netxfer_e2e.py PROGRAM_DIR", file=sys.stderr)
        sys.exit(2)
    nc.PROGRAM_DIR = sys.argv.pop(1)
    try:
        import dbus  # noqa: F401  (the receiver's fixture needs them)
        import dbusmock  # noqa: F401
    except ImportError as e:
        print(f"missing python module: {e}", file=sys.stderr)
        sys.exit(1)
    unittest.main(verbosity=2)
