#!/usr/bin/env python3
"""The FTP relay end to end: the real qmnetnet in link mode 2 polls an FTP
server of the test (pyftpdlib on 127.0.0.1), and this controller of our own
stores its jobs there with Python's ftplib, each file under a temporary name
renamed into place, and reads the answers from the state files.

The receiver runs from a temporary program folder (the fixture of
netclient_e2e.py): entry 1 with a password and the adapter check, entry 2
paired. Usage: netrelay_e2e.py PROGRAM_DIR. Every wait is bounded; a missing
module or program fails, never skips.
"""

import ftplib
import io
import hashlib
import hmac
import os
import signal
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import netclient_e2e as nc  # noqa: E402

SERVER_SCRIPT = os.path.join(HERE, "..", "ftp_server.py")
USER, PASSWORD = "relay", "s3cret"
RELAY_ID = {1: "01RELAY", 2: "02RELAY"}
FTP = {"port": 0}

_station = nc.station


def station(name, address, port, user, password, mac_check="0", pair_id=""):
    """The fixture's entries with a relay ID in columns 117-126."""
    s = _station(name, address, port, user, password, mac_check, pair_id)
    return s[:116] + nc.fixed(RELAY_ID[int(name[-1])], 10) + s[126:]


def cfg_file():
    """Link mode 2, a poll every second, the relay account of the test."""
    setting = [" "] * 400

    def put(col, text):
        setting[col - 1:col - 1 + len(text)] = list(text)
    put(10, "2")
    put(19, "0")
    put(20, "4")
    put(21, "01")
    put(50, "127.0.0.1")
    put(100, str(FTP["port"]))
    put(105, USER)
    put(130, PASSWORD)
    put(230, "1")
    own = nc.fixed("0", 50)
    line1 = '"[QMPLAY] multimedia display system, NetNet File,NOVK QMPLAY 0008.70"\r\n'
    line2 = '"' + own + '","' + "".join(setting) + '","",""\r\n'
    return (line1 + line2).encode("latin-1")


nc.station = station
nc.cfg_file = cfg_file


def name(digit, entry):
    return f"{digit}qmftp_{RELAY_ID[entry]}.bin"


def head(kind, function=0):
    return bytes([kind, function]) + bytes(18)


def manifest(files, hashes=False):
    lines = ["[File]", f"Total Files={len(files)}", f"Total FileSize={sum(len(b) for _, b in files)}"]
    for i, (n, body) in enumerate(files):
        v = f"{n},{len(body)},2026-07-15 12:34:56,{0 if i == len(files) - 1 else 1}"
        if hashes:
            v += "," + hashlib.sha256(body).hexdigest()
        lines.append(f"FileName{i}={v}")
    return ("\r\n".join(lines) + "\r\n").encode("latin-1")


def commit(path):
    image = bytearray(1001)
    image[10] = 20
    image[13] = 0
    p = path.encode("latin-1")
    image[100:100 + len(p)] = p
    return b"FP\0\0" + bytes(image)


def verify_base(request):
    ends = [i for i in range(9, len(request)) if request[i] == 1]
    return request[:ends[4] + 1]


def relay_proof(secret, nonce, job_head, request, packet, manifest_bytes):
    msg = (nonce + job_head + hashlib.sha256(verify_base(request)).digest() + hashlib.sha256(packet).digest()
           + hashlib.sha256(manifest_bytes).digest())
    return hmac.new(secret, msg, hashlib.sha256).hexdigest()


class Relay(unittest.TestCase):
    """One server and one receiver for the class; the cases run in order."""

    @classmethod
    def setUpClass(cls):
        cls.server = None
        cls.rx = nc.Receiver()
        cls.folder = os.path.join(cls.rx.tmp, "server")
        os.makedirs(cls.folder)
        cls.server = subprocess.Popen([sys.executable, SERVER_SCRIPT, cls.folder, USER, PASSWORD],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = cls.server.stdout.readline().strip()
        if not line.isdigit():
            cls.server.kill()
            raise AssertionError("the FTP test server did not start (python3-pyftpdlib missing?): "
                                 + cls.server.stderr.read().decode(errors="replace"))
        FTP["port"] = int(line)
        try:
            cls.rx.start()
        except BaseException:
            cls.rx.stop()
            cls.server.kill()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.rx.stop()
        if cls.server:
            cls.server.kill()
            cls.server.wait(10)

    # -- helpers

    def ftp(self):
        f = ftplib.FTP()
        f.connect("127.0.0.1", FTP["port"], timeout=20)
        f.login(USER, PASSWORD)
        return f

    def put(self, files):
        """Stores (name, bytes) pairs in order, each renamed into place."""
        f = self.ftp()
        try:
            for n, body in files:
                f.storbinary("STOR " + n + ".up", io.BytesIO(body))
                f.rename(n + ".up", n)
        finally:
            f.quit()

    def path(self, n):
        return os.path.join(self.folder, n)

    def size(self, n):
        try:
            return os.path.getsize(self.path(n))
        except OSError:
            return -1

    def read(self, n):
        with open(self.path(n), "rb") as f:
            return f.read()

    def copy(self, n):
        return os.path.join(self.rx.folder, "copy", n)

    def answer(self, entry, timeout=40):
        """The state file's size once the receiver has answered the head."""
        n = name(0, entry)
        nc.wait_for(lambda: self.size(n) not in (20, -1), timeout, "the answer of entry %d; %s" % (entry, self.rx.output()))
        return self.size(n)

    def job(self, entry, kind, request, packet=None, files=(), function=0, hashes=False, upload=None):
        """The controller's order: the run's files, the manifest, the packets, the head last."""
        stored = list(files if upload is None else upload)
        man = b""
        if kind == 1 and function != 1:
            man = manifest(list(files), hashes)
            stored.append(("qmftpfile.ini", man))
        if packet is not None:
            stored.append(("qmftpok.bin" if kind == 1 else name(2, entry), nc.frame(packet)))
        stored.append((name(1, entry), request if isinstance(request, bytes) and request[:2] == b"QM"
                       else nc.frame(request)))
        stored.append((name(0, entry), head(kind, function)))
        self.put(stored)
        return man

    def entry1(self, password="pw"):
        return nc.verify_request("op", password, mac=nc.local_mac(), marked=True)

    # -- the cases

    def test_01_state_files_are_created_and_the_pairing_nonce_published(self):
        for e in (1, 2):
            nc.wait_for(lambda e=e: self.size(name(0, e)) == 0, 40, "the state file of entry %d" % e)
        nc.wait_for(lambda: self.size(name(3, 2)) == 32, 20, "the nonce of the paired entry")
        self.assertEqual(self.size(name(3, 1)), -1)

    def test_02_test_run_wrong_password_and_bad_frame(self):
        self.job(1, 0, self.entry1())
        self.assertEqual(self.answer(1), 0)
        self.job(1, 0, self.entry1("nope"))
        self.assertEqual(self.answer(1), 23)
        bad = bytearray(nc.frame(self.entry1()))
        bad[-1] ^= 0xFF
        self.job(1, 0, bytes(bad))
        self.assertEqual(self.answer(1), 21)

    def test_03_send_run_with_manifest_two_files_and_commit(self):
        files = [("a.lay", b"layout bytes"), ("b.mp4", os.urandom(5000))]
        self.job(1, 1, self.entry1(), packet=commit("C:\\show\\a.lay"), files=files)
        self.assertEqual(self.answer(1), 0)
        for n, body in files:
            with open(self.copy(n), "rb") as f:
                self.assertEqual(f.read(), body)
        want = self.copy("a.lay").encode("gbk")
        nc.wait_for(lambda: (self.rx.block() or b"")[100:100 + len(want)] == want, 20, "the commit in the block")
        self.rx.player_takes()

    def test_04_a_send_cut_after_three_of_five_files_fetches_two(self):
        files = [(f"f{i}.bin", bytes([65 + i]) * (300 + i)) for i in range(5)]
        self.job(1, 1, self.entry1(), packet=commit("C:\\show\\f0.bin"), files=files, upload=files[:3])
        nc.wait_for(lambda: all(os.path.exists(self.copy(f"f{i}.bin")) for i in range(3)), 30, "three files")
        time.sleep(3)
        self.assertEqual(self.size(name(0, 1)), 20, "the head must wait for the rest")
        self.assertFalse(os.path.exists(self.copy("f3.bin")))
        # The rest arrives; the first three changed on the server meanwhile
        # (same size): they are not fetched again.
        self.put([(n, body.lower()) for n, body in files])
        self.assertEqual(self.answer(1), 0)
        for i, (n, body) in enumerate(files):
            with open(self.copy(n), "rb") as f:
                self.assertEqual(f.read(), body if i < 3 else body.lower(), n)
        nc.wait_for(lambda: (self.rx.block() or bytes(11))[10] == 20, 20, "the commit in the block")
        self.rx.player_takes()

    def test_04b_remote_control_run_reaches_the_block(self):
        self.job(1, 103, self.entry1(), packet=nc.command(3, 255))
        self.assertEqual(self.answer(1), 0)
        nc.wait_for(lambda: (self.rx.block() or bytes(15))[10] == 21, 20, "the command in the block")
        b = self.rx.block()
        self.assertEqual((b[11], b[14]), (255, 3))
        self.rx.player_takes()

    def test_05_a_pending_head_survives_a_restart(self):
        p = self.rx.program
        p.send_signal(signal.SIGTERM)
        p.wait(30)
        self.job(1, 0, self.entry1())
        try:
            os.unlink(self.rx.ready)
        except OSError:
            pass
        self.rx.program = subprocess.Popen([os.path.join(self.rx.folder, "qmnetnet")], env=self.rx.env,
                                           cwd=self.rx.tmp, stdout=self.rx.stderr, stderr=subprocess.STDOUT)
        self.rx.procs.append(self.rx.program)
        nc.wait_for(lambda: os.path.exists(self.rx.ready) or self.rx.program.poll() is not None, 60, "the restart")
        self.assertIsNone(self.rx.program.poll(), self.rx.output())
        self.assertEqual(self.answer(1), 0)

    def paired(self, kind, packet=None, files=(), replace=None):
        nonce = bytes.fromhex(self.read(name(3, 2)).decode())
        request = nc.verify_request("pair", "", marked=True)
        man = manifest(list(files), True) if kind == 1 else b""
        frame = nc.frame(packet) if packet is not None else b""
        proof = relay_proof(nc.PAIR_SECRET, nonce, head(kind), request, frame, man)
        signed = request + proof.encode() + b"\1"
        self.job(2, kind, signed, packet=packet, files=files, hashes=True, upload=replace)
        return signed

    def test_06_paired_good_proof_replay_and_tampered_file(self):
        before = self.read(name(3, 2))
        signed = self.paired(0)
        self.assertEqual(self.answer(2), 0)
        self.assertNotEqual(self.read(name(3, 2)), before, "the nonce must change after a job")
        # The same job again: its nonce is spent.
        self.job(2, 0, signed)
        self.assertEqual(self.answer(2), 23)
        # A good proof, but a file that is not the one the manifest names.
        files = [("p.lay", b"paired layout"), ("p.png", b"picture!")]
        self.paired(1, packet=commit("C:\\show\\p.lay"), files=files,
                    replace=[("p.lay", b"paired layout"), ("p.png", b"tampered")])
        self.assertEqual(self.answer(2), 23)
        self.assertFalse(os.path.exists(self.copy("p.png")))
        # Sound files on a fresh nonce go through.
        self.paired(1, packet=commit("C:\\show\\p.lay"), files=files)
        self.assertEqual(self.answer(2), 0)
        with open(self.copy("p.png"), "rb") as f:
            self.assertEqual(f.read(), b"picture!")
        self.rx.player_takes()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    nc.PROGRAM_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
