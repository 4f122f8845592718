#!/usr/bin/env python3
"""A controller of our own, written from the link's byte tables, that drives
the real qmnetnet over loopback.

The receiver runs from a temporary program folder with its own list and
settings files, a stand-in queue player, the credential store in a file, a
private play-control block (QM_SHM_PREFIX) and a private system bus on which
fake login1 and timedate1 services only record what they are asked: nothing
here touches the machine's clock or power.

Usage: netclient_e2e.py PROGRAM_DIR   (the folder holding qmnetnet and qmnet/)
Every wait is bounded and fails when it runs out; a missing python module,
dbus-daemon or program is a failure, never a skip.
"""

import base64
import datetime
import fcntl
import hashlib
import hmac
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM_DIR = None

# ---------------------------------------------------------------- the frame

START = 0x5A  # start value of the chained XOR, the same on both sides


def frame(payload, start=START):
    """'QM', length (big endian), check byte, five zero bytes, the payload
    scrambled by the chained XOR, 'QM'."""
    r = start
    body = bytearray()
    for p in payload:
        body.append(p ^ r)
        r ^= p
    return b"QM" + struct.pack(">H", len(payload)) + bytes([r]) + b"\0" * 5 + bytes(body) + b"QM"


def unframe(data):
    """The payload of one whole frame, or None when a check fails."""
    if len(data) < 12 or data[:2] != b"QM":
        return None
    n = struct.unpack(">H", data[2:4])[0]
    if len(data) != n + 12 or data[10 + n:12 + n] != b"QM":
        return None
    r = START
    out = bytearray()
    for k in range(n):
        p = data[10 + k] ^ r
        out.append(p)
        r ^= p
    if data[4] != r:
        return None
    return bytes(out)


class Peer:
    """One TCP connection to the receiver with a frame reader of its own."""

    def __init__(self, port, source=None, timeout=5.0):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if source:
            self.sock.bind((source, 0))
        self.sock.settimeout(timeout)
        self.sock.connect(("127.0.0.1", port))
        self.buf = b""
        self.closed_by_peer = False

    def send(self, payload):
        self.sock.sendall(frame(payload))

    def raw(self, data):
        self.sock.sendall(data)

    def read(self, timeout):
        """The next frame's payload within timeout seconds, else None. A frame
        that fails a check is returned as b'<bad frame>'."""
        deadline = time.monotonic() + timeout
        while True:
            if len(self.buf) >= 4:
                n = struct.unpack(">H", self.buf[2:4])[0]
                if len(self.buf) >= n + 12:
                    one, self.buf = self.buf[:n + 12], self.buf[n + 12:]
                    p = unframe(one)
                    return p if p is not None else b"<bad frame>"
            left = deadline - time.monotonic()
            if left <= 0 or self.closed_by_peer:
                return None
            self.sock.settimeout(min(left, 0.2))
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                self.closed_by_peer = True
                return None
            if not chunk:
                self.closed_by_peer = True
                return None
            self.buf += chunk

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


# ------------------------------------------------------- requests and answers

PAIR_MARK = bytes([0xC7, 0x01])  # request bytes 7-8 of our controller


def verify_request(user, password, copy="", mac="", screens="", test=0, timeout_code=1,
                   marked=False, proof=None, fields=None):
    p = bytearray(b"Q\0\0")
    p += bytes([4, timeout_code, test, 0])
    p += PAIR_MARK if marked else b"\0\0"
    texts = [user, password, copy, mac, screens] if fields is None else fields
    if proof is not None:
        texts = texts + [proof]
    for t in texts:
        p += t.encode("latin-1") + b"\1"
    return bytes(p)


def proof_for(secret, nonce, request):
    """Hex HMAC-SHA256(secret, nonce + request bytes 1-8 + fields 1-5 with
    their end bytes)."""
    ends = [i for i in range(9, len(request)) if request[i] == 1]
    fields_part = request[9:ends[4] + 1]
    return hmac.new(secret, nonce + request[1:9] + fields_part, hashlib.sha256).hexdigest()


def answer_fields(answer):
    """(code, [text fields]) of a verification answer "Q", 0, 1, code, ..."""
    assert answer is not None and len(answer) >= 4, answer
    assert answer[:3] == b"Q\0\1", answer
    return answer[3], answer[4:].split(b"\1")[:-1]


def command(code, screen=0, when=None):
    p = b"P" + bytes([code]) + struct.pack(">H", screen) + b"\0\0"
    if when is not None:
        p += struct.pack(">H", when.year) + bytes([when.month, when.day, when.hour, when.minute, when.second])
    return p


# ------------------------------------------------------------- the adapter

def local_mac():
    """This PC's adapter address as the receiver reports it: the first adapter
    (by index) that is not loopback and has a six-byte address that is not
    all zero, preferring one that is up and running."""
    SIOCGIFFLAGS = 0x8913
    IFF_UP, IFF_LOOPBACK, IFF_RUNNING = 0x1, 0x8, 0x40
    nics = []
    for name in os.listdir("/sys/class/net"):
        try:
            with open(f"/sys/class/net/{name}/ifindex") as f:
                idx = int(f.read())
            with open(f"/sys/class/net/{name}/address") as f:
                addr = f.read().strip()
        except OSError:
            continue
        nics.append((idx, name, addr))
    chosen = fallback = None
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    for idx, name, addr in sorted(nics):
        raw = bytes.fromhex(addr.replace(":", "")) if addr else b""
        try:
            flags = struct.unpack("16sH", fcntl.ioctl(s.fileno(), SIOCGIFFLAGS,
                                                      struct.pack("16sH", name.encode()[:15], 0)))[1]
        except OSError:
            flags = 0
        if flags & IFF_LOOPBACK or len(raw) != 6 or raw == b"\0" * 6:
            continue
        if flags & IFF_UP and flags & IFF_RUNNING:
            chosen = raw
            break
        if fallback is None:
            fallback = raw
    s.close()
    raw = chosen or fallback or b"\0" * 6
    return "-".join(f"{b:02X}" for b in raw)


# ------------------------------------------------------------- the fixtures

# The lock files that hold this run's ports (open until the process ends).
HELD_PORTS = []


def free_port():
    """A port that no other test process is given while this one lives: below
    the system's range of passing ports (no connection and no "any port"
    listener takes it), free when chosen, held through a lock file in the
    folder that the C++ tests use too (tests/support/ports.h)."""
    folder = os.path.join(os.environ.get("QM_TEST_TMPROOT") or tempfile.gettempdir(), "qmtest-ports")
    os.makedirs(folder, mode=0o1777, exist_ok=True)
    first, count = 20000, 12768
    start = (os.getpid() * 7919 + int(time.time() * 1000)) % count
    for i in range(count):
        port = first + (start + i) % count
        fd = os.open(os.path.join(folder, str(port)), os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o666)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            os.close(fd)
            continue
        with socket.socket() as s:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                s.bind(("0.0.0.0", port))
            except OSError:
                os.close(fd)
                continue
        HELD_PORTS.append(fd)
        return port
    raise RuntimeError("no free port")


def fixed(text, width):
    return text[:width].ljust(width)


def station(name, address, port, user, password, mac_check="0", pair_id=""):
    cols = [" "] * 200

    def put(col, width, text):
        cols[col - 1:col - 1 + width] = list(fixed(text, width))
    put(1, 20, name)
    put(21, 25, address)
    put(46, 5, str(port))
    put(51, 10, user)
    put(61, 10, password)
    put(111, 1, mac_check)
    put(112, 1, "0")
    put(113, 4, "0000")
    put(177, 16, pair_id)
    return "".join(cols)


def list_file(stations):
    crlf = "\r\n"
    out = '"[QMPLAY] multimedia display system, Net File","NOVK QMPLAY 0008.70","2026-01-01 08:00:00"' + crlf
    out += '"' + fixed("", 50) + '",""' + crlf
    out += '1,""' + crlf
    out += f'{len(stations)},"' + fixed("office", 100) + '"' + crlf
    for s in stations:
        out += '"' + s + '",""' + crlf
    return out.encode("latin-1")


def cfg_file():
    own = fixed("0", 50)  # no start with the session
    setting = [" "] * 400
    setting[9] = "0"       # column 10: LAN
    setting[18] = "0"      # column 19: copy rule
    setting[19] = "4"      # column 20: bytes-per-send code
    setting[20:22] = "01"  # columns 21-22: time-out code (2 s)
    line1 = '"[QMPLAY] multimedia display system, NetNet File,NOVK QMPLAY 0008.70"\r\n'
    line2 = '"' + own + '","' + "".join(setting) + '","",""\r\n'
    return (line1 + line2).encode("latin-1")


STUB_SHOW = """#!/bin/sh
# Stand-in queue player: notes each start, ends when asked or by a signal.
here="$(dirname "$0")"
echo "started $$" >> "$here/show.log"
trap 'exit 0' TERM INT HUP
i=0
while [ ! -e "$here/show.stop" ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done
exit 0
"""

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={path}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

PAIR_ID = "0123456789abcdef"
PAIR_SECRET = bytes(range(1, 33))


def wait_for(pred, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if pred():
            return
        time.sleep(0.05)
    raise AssertionError(f"timed out after {timeout} s waiting for {what}")


class Receiver:
    """A temporary program folder, its private bus and the running qmnetnet."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="qmnetclient")
        self.folder = os.path.join(self.tmp, "prog")
        self.procs = []
        self.prefix = f"qmnetclient{os.getpid()}_{int(time.monotonic() * 1000) % 100000}_"
        self.block_path = f"/dev/shm/{self.prefix}QMPLAY_ZNet.{os.geteuid()}"
        self.ini_extra = ""  # more lines for section "Linux" of qmplay.ini
        self.env_extra = {}  # more environment for the receiver

    def start(self):
        src = os.path.join(PROGRAM_DIR, "qmnetnet")
        if not os.access(src, os.X_OK):
            raise AssertionError(f"the program is missing: {src}")
        dbus_daemon = shutil.which("dbus-daemon")
        if not dbus_daemon:
            raise AssertionError("dbus-daemon is missing")
        os.makedirs(os.path.join(self.folder, "qmnet"))
        for d in ("run", "config/qmplay"):
            os.makedirs(os.path.join(self.tmp, d), mode=0o700)
        shutil.copy2(src, os.path.join(self.folder, "qmnetnet"))
        lang = os.path.join(PROGRAM_DIR, "qmnet", "qmplay.lang")
        if os.path.exists(lang):
            shutil.copy2(lang, os.path.join(self.folder, "qmnet", "qmplay.lang"))
        show = os.path.join(self.folder, "qmshow")
        with open(show, "w") as f:
            f.write(STUB_SHOW)
        os.chmod(show, 0o700)

        self.ports = [free_port(), free_port()]
        while self.ports[1] == self.ports[0]:
            self.ports[1] = free_port()
        # Entry 1: an original controller from 127.0.0.1 with a password and
        # the adapter check; entry 2: a paired controller from anywhere.
        stations = [
            station("Control1", "127.0.0.1", self.ports[0], "op", "pw", mac_check="1"),
            station("Control2", "", self.ports[1], "pair", "", pair_id=PAIR_ID),
        ]
        with open(os.path.join(self.folder, "qmnetnet.zf1"), "wb") as f:
            f.write(list_file(stations))
        with open(os.path.join(self.folder, "qmnetnet.cfg"), "wb") as f:
            f.write(cfg_file())
        with open(os.path.join(self.folder, "qmplay.ini"), "w") as f:
            f.write("[Linux]\r\nNetOpenMode=0\r\n" + self.ini_extra)
        secrets = os.path.join(self.tmp, "config", "qmplay", "secrets")
        fd = os.open(secrets, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        os.write(fd, json.dumps({"pair/" + PAIR_ID: base64.b64encode(PAIR_SECRET).decode()}).encode())
        os.close(fd)
        os.chmod(os.path.join(self.tmp, "config", "qmplay"), 0o700)

        # The private system bus and its two fake services.
        bus_path = os.path.join(self.tmp, "system_bus")
        conf = os.path.join(self.tmp, "bus.conf")
        with open(conf, "w") as f:
            f.write(BUS_CONFIG.format(path=bus_path))
        self.bus = self.spawn([dbus_daemon, "--config-file=" + conf, "--nofork", "--nopidfile"])
        wait_for(lambda: os.path.exists(bus_path), 20, "the private bus")
        self.bus_address = "unix:path=" + bus_path
        env = dict(os.environ)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self.bus_address
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.login_log = os.path.join(self.tmp, "login1.log")
        self.time_log = os.path.join(self.tmp, "timedate1.log")
        for template, log in (("logind", self.login_log), ("timedated", self.time_log)):
            self.spawn([sys.executable, "-m", "dbusmock", "--system", "--template", template, "-l", log], env=env)
        for name in ("org.freedesktop.login1", "org.freedesktop.timedate1"):
            wait_for(lambda n=name: self.bus_has(n, env), 30, "the fake " + name)

        env["QT_QPA_PLATFORM"] = "offscreen"
        env["XDG_RUNTIME_DIR"] = os.path.join(self.tmp, "run")
        env["XDG_CONFIG_HOME"] = os.path.join(self.tmp, "config")
        env["QM_SECRETS_FILE_ONLY"] = "1"
        env["QM_SHM_PREFIX"] = self.prefix
        self.ready = os.path.join(self.tmp, "ready")
        env["QM_NETNET_READY"] = self.ready
        env.update(self.env_extra)
        self.env = env
        self.stderr = open(os.path.join(self.tmp, "qmnetnet.err"), "w+")
        self.program = subprocess.Popen([os.path.join(self.folder, "qmnetnet")], env=env, cwd=self.tmp,
                                        stdout=self.stderr, stderr=subprocess.STDOUT)
        self.procs.append(self.program)
        wait_for(lambda: os.path.exists(self.ready) or self.program.poll() is not None, 60, "the receiver")
        if self.program.poll() is not None:
            raise AssertionError("qmnetnet ended at start: " + self.output())
        wait_for(lambda: self.show_starts() >= 1, 20, "the queue player's start")

    def spawn(self, argv, env=None):
        p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def bus_has(self, name, env):
        r = subprocess.run(["dbus-send", "--bus=" + self.bus_address, "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
        return b"true" in r.stdout

    def output(self):
        self.stderr.flush()
        self.stderr.seek(0)
        return self.stderr.read()[-4000:]

    def show_starts(self):
        try:
            with open(os.path.join(self.folder, "show.log")) as f:
                return len(f.read().splitlines())
        except OSError:
            return 0

    def hold(self):
        """Holds the block as the player does (a shared lock of the whole, for
        the test's life), so that it outlives the receiver: its last user
        removes it."""
        if getattr(self, "block_fd", None) is not None:
            return
        try:
            fd = os.open(self.block_path, os.O_RDWR)
        except OSError:
            return
        fcntl.flock(fd, fcntl.LOCK_SH)
        self.block_fd = fd

    def block(self):
        """The block's 1001 bytes, or None while there is none."""
        self.hold()
        try:
            with open(self.block_path, "rb") as f:
                data = f.read(1001)
        except OSError:
            return None
        return data if len(data) == 1001 else None

    def player_takes(self):
        """What the player does after carrying an entry out: state 0."""
        self.hold()
        fd = os.open(self.block_path, os.O_RDWR)
        try:
            fcntl.lockf(fd, fcntl.LOCK_EX, 1001, 0)
            os.pwrite(fd, b"\0", 10)
            fcntl.lockf(fd, fcntl.LOCK_UN, 1001, 0)
        finally:
            os.close(fd)

    def poke(self, offset, data):
        self.hold()
        fd = os.open(self.block_path, os.O_RDWR)
        try:
            fcntl.lockf(fd, fcntl.LOCK_EX, 1001, 0)
            os.pwrite(fd, data, offset)
            fcntl.lockf(fd, fcntl.LOCK_UN, 1001, 0)
        finally:
            os.close(fd)

    def log(self, path):
        try:
            with open(path) as f:
                return f.read()
        except OSError:
            return ""

    def stop(self):
        try:
            open(os.path.join(self.folder, "show.stop"), "w").close()
        except OSError:
            pass
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(15)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(15)
        if getattr(self, "block_fd", None) is not None:
            os.close(self.block_fd)
            self.block_fd = None
        # Every block of this run's names (a program that was killed leaves its own).
        for name in os.listdir("/dev/shm"):
            if name.startswith(self.prefix):
                try:
                    os.unlink(os.path.join("/dev/shm", name))
                except OSError:
                    pass
        if getattr(self, "stderr", None):
            self.stderr.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # -- a verified controller on entry 1 or 2

    def verified(self, entry, test):
        """A connection verified with code 1 on entry 1 (password) or 2
        (pairing). A slot whose verified controller has not yet been seen to
        go refuses newcomers, so this retries within a bound."""
        deadline = time.monotonic() + 20
        last = None
        while time.monotonic() < deadline:
            peer = Peer(self.ports[entry - 1])
            if entry == 1:
                peer.send(verify_request("op", "pw", mac=local_mac()))
                last = peer.read(8)
            else:
                req = verify_request("pair", "", marked=True)
                peer.send(req)
                first = peer.read(8)
                if first is not None and first[:3] == b"Q\0\1":
                    _, fields = answer_fields(first)
                    nonce = bytes.fromhex(fields[2].split(b":", 1)[1].decode()) if len(fields) > 2 and b":" in fields[2] else b""
                    proved = verify_request("pair", "", marked=True, proof=proof_for(PAIR_SECRET, nonce, req))
                    peer.send(proved)
                    last = peer.read(8)
                else:
                    last = first
            if last is not None and last[:4] == b"Q\0\1\1":
                return peer
            peer.close()
            time.sleep(0.3)
        test.fail(f"no verification on entry {entry}: last answer {last!r}; " + self.output())


# ------------------------------------------------------------------ the cases

class ReceiverOverTheWire(unittest.TestCase):
    """One receiver for the whole class, driven case by case in order; the last
    case powers it off."""

    @classmethod
    def setUpClass(cls):
        cls.rx = Receiver()
        try:
            cls.rx.start()
        except BaseException:
            cls.rx.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.rx.stop()

    def expect_no_answer(self, peer, secs=2.5):
        got = peer.read(secs)
        self.assertIsNone(got, f"an answer came: {got!r}")

    def block_or_zero(self):
        b = self.rx.block()
        return b if b is not None else bytes(1001)

    def test_01_unverified_commands_get_no_answer_and_change_nothing(self):
        before = self.block_or_zero()
        for port in self.rx.ports:
            peer = Peer(port)
            for code in (3, 13, 15):
                peer.send(command(code))
                self.expect_no_answer(peer, 1.5)
            peer.close()
        self.assertEqual(self.block_or_zero(), before)
        self.assertEqual(self.rx.show_starts(), 1)
        self.assertNotIn("PowerOff", self.rx.log(self.rx.login_log))
        self.assertIsNone(self.rx.program.poll())

    def test_02_verification_codes_of_an_original_controller(self):
        mac = local_mac()
        cases = [
            ("wrong user", dict(user="po", password="pw", mac=mac), None, 2),
            ("wrong password", dict(user="op", password="nope", mac=mac), None, 2),
            ("password differs in case", dict(user="op", password="PW", mac=mac), None, 2),
            ("another peer address", dict(user="op", password="pw", mac=mac), "127.0.0.2", 4),
            ("wrong adapter address", dict(user="op", password="pw", mac="00-11-22-33-44-55"), None, 5),
            ("no adapter address", dict(user="op", password="pw", mac=""), None, 5),
            ("ends before the third field", dict(user="op", password="pw", fields=["op", "pw"]), None, 0),
            ("accepted", dict(user="op", password="pw", mac=mac), None, 1),
        ]
        for name, req, source, code in cases:
            with self.subTest(name):
                peer = Peer(self.rx.ports[0], source=source)
                peer.send(verify_request(**req))
                got, fields = answer_fields(peer.read(8))
                self.assertEqual(got, code, name)
                self.assertEqual(len(fields), 2, fields)  # no mark field for an unmarked request
                if code == 1:
                    # The program folder with its trailing separator; an empty
                    # copy folder answered as the copy folder below it.
                    self.assertTrue(fields[1].endswith(b"/"), fields)
                    self.assertTrue(fields[0].startswith(fields[1]), fields)
                peer.close()
                time.sleep(0.2)

    def test_03_a_screen_list_beyond_the_block_gets_no_answer(self):
        screens = "16" + " " * 8 + "".join(f"{0:06d}{0:06d}{640:06d}{480:06d}0".ljust(40) for _ in range(16))
        peer = Peer(self.rx.ports[0])
        peer.send(verify_request("op", "pw", mac=local_mac(), screens=screens, test=1))
        self.expect_no_answer(peer, 3)
        peer.close()

    def test_04_pairing_right_wrong_replayed_and_missing_proof(self):
        port = self.rx.ports[1]
        # An original controller's request (no mark): refused, no mark field.
        peer = Peer(port)
        peer.send(verify_request("pair", "anything"))
        code, fields = answer_fields(peer.read(8))
        self.assertEqual(code, 2)
        self.assertEqual(len(fields), 2)
        peer.close()
        time.sleep(0.2)

        # Marked without proof: refused with a nonce.
        peer = Peer(port)
        req = verify_request("pair", "", marked=True)
        peer.send(req)
        code, fields = answer_fields(peer.read(8))
        self.assertEqual(code, 2)
        self.assertEqual(len(fields), 3, fields)
        self.assertTrue(fields[2].startswith(b"QMP1:"), fields)
        nonce = bytes.fromhex(fields[2][5:].decode())
        self.assertEqual(len(nonce), 16)

        # A wrong proof spends the nonce.
        peer.send(verify_request("pair", "", marked=True, proof=proof_for(b"x" * 32, nonce, req)))
        code, fields = answer_fields(peer.read(8))
        self.assertEqual(code, 2)
        self.assertEqual(fields[2], b"QMP1")

        # The right proof on the spent nonce: refused (replay).
        peer.send(verify_request("pair", "", marked=True, proof=proof_for(PAIR_SECRET, nonce, req)))
        code, _ = answer_fields(peer.read(8))
        self.assertEqual(code, 2)

        # A fresh nonce and the right proof: accepted, with the bare mark.
        peer.send(req)
        code, fields = answer_fields(peer.read(8))
        self.assertEqual(code, 2)
        nonce = bytes.fromhex(fields[2][5:].decode())
        good = verify_request("pair", "", marked=True, proof=proof_for(PAIR_SECRET, nonce, req))
        peer.send(good)
        code, fields = answer_fields(peer.read(8))
        self.assertEqual(code, 1)
        self.assertEqual(fields[2], b"QMP1")

        # Replaying that accepted request is refused and unverifies the slot.
        peer.send(good)
        code, _ = answer_fields(peer.read(8))
        self.assertEqual(code, 2)
        peer.send(command(3))
        self.expect_no_answer(peer, 2)
        peer.close()
        time.sleep(0.2)

        # A proof on a new connection, without a nonce issued on it: refused.
        peer = Peer(port)
        peer.send(good)
        code, _ = answer_fields(peer.read(8))
        self.assertEqual(code, 2)
        peer.close()

    def test_05_every_command_code_answered_a_second_later_with_its_block_bytes(self):
        peer = self.rx.verified(1, self)
        when = datetime.datetime(2031, 7, 4, 9, 8, 7)
        # code, screen, block command
        cases = [(0, 0, 0), (1, 1, 1), (2, 2, 2), (3, 255, 3), (4, 0, 4), (5, 3, 5),
                 (10, 0, 10), (11, 0, 11), (12, 1, 12), (14, 0, 14), (7, 0, 7), (20, 0, 20), (13, 0, 0)]
        for code, screen, block_cmd in cases:
            with self.subTest(code=code):
                starts = self.rx.show_starts()
                t0 = time.monotonic()
                peer.send(command(code, screen, when if code == 10 else None))
                reply = peer.read(10)
                elapsed = time.monotonic() - t0
                self.assertEqual(reply, b"Q\1\1", f"code {code}: {reply!r}")
                self.assertGreaterEqual(elapsed, 0.9, f"code {code} answered after {elapsed:.3f} s")
                self.assertLess(elapsed, 8, f"code {code} answered after {elapsed:.3f} s")
                b = self.rx.block()
                self.assertIsNotNone(b)
                self.assertEqual((b[10], b[11], b[13], b[14], b[16], b[17]), (21, screen, 1, block_cmd, 0, 1),
                                 f"code {code}")
                # The link's label of the verification: slot, group, slot, name.
                self.assertEqual(b[70:89], b"01.01-01 Control1 \0", f"code {code}")
                if code == 10:
                    usec = int(time.mktime(when.timetuple())) * 1000000
                    wait_for(lambda: "SetTime" in self.rx.log(self.rx.time_log), 10, "SetTime on the fake timedate1")
                    # Local date and time, not interactive.
                    self.assertIn(f"SetTime {usec} False False", self.rx.log(self.rx.time_log))
                if code == 13:
                    wait_for(lambda: self.rx.show_starts() == starts + 1, 10, "the queue player's second start")
                else:
                    self.assertEqual(self.rx.show_starts(), starts)
                self.rx.player_takes()
        # A command the player has not taken yet is not replaced: answered 2.
        peer.send(command(3))
        self.assertEqual(peer.read(10), b"Q\1\1")
        peer.send(command(1))
        self.assertEqual(peer.read(10), b"Q\1\2")
        b = self.rx.block()
        self.assertEqual((b[10], b[14]), (21, 3))
        self.rx.player_takes()
        # A screen above 255: no answer and nothing written.
        before = self.rx.block()
        peer.send(command(2, 256))
        self.expect_no_answer(peer, 2.5)
        self.assertEqual(self.rx.block(), before)
        # The link survives: the next command is carried out.
        peer.send(command(0, 4))
        self.assertEqual(peer.read(10), b"Q\1\1")
        self.assertEqual(self.rx.block()[11], 4)
        self.rx.player_takes()
        self.assertNotIn("PowerOff", self.rx.log(self.rx.login_log))
        peer.close()

    def test_06_a_reconnect_needs_a_new_verification(self):
        for entry in (1, 2):
            with self.subTest(entry=entry):
                peer = self.rx.verified(entry, self)
                peer.send(command(5))
                self.assertEqual(peer.read(10), b"Q\1\1")
                self.rx.player_takes()
                peer.close()
                before = self.rx.block()
                deadline = time.monotonic() + 15
                again = None
                while time.monotonic() < deadline:
                    again = Peer(self.rx.ports[entry - 1])
                    again.send(command(4))
                    got = again.read(2.5)
                    self.assertIsNone(got, f"an unverified reconnect was answered: {got!r}")
                    if not again.closed_by_peer:
                        break
                    again.close()  # the old connection still held the slot; try again
                self.assertFalse(again.closed_by_peer)
                self.assertEqual(self.rx.block(), before)
                again.close()
                time.sleep(0.3)

    def test_07_bad_peers_leave_the_receiver_serving(self):
        port = self.rx.ports[0]
        good = verify_request("op", "pw", mac=local_mac())
        f = bytearray(frame(good))
        bad_check = bytearray(f)
        bad_check[4] ^= 0xFF
        bad_trailer = bytearray(f)
        bad_trailer[-1] = ord("X")
        bad_magic = bytearray(f)
        bad_magic[0] = ord("X")
        short_len = bytearray(f)
        short_len[3] -= 1
        cases = {
            "check byte": bytes(bad_check),
            "trailer": bytes(bad_trailer),
            "magic": bytes(bad_magic),
            "length one short": bytes(short_len),
            "junk": os.urandom(3000).replace(b"QM", b"qm"),
            "oversized": b"QM\xff\xff" + b"\0" * 6 + os.urandom(70000).replace(b"QM", b"qm"),
        }
        for name, data in cases.items():
            with self.subTest(name):
                peer = Peer(port)
                try:
                    peer.raw(data)
                except OSError:
                    pass  # the receiver may drop a peer that floods it
                got = peer.read(2)
                self.assertIsNone(got, f"{name}: answered {got!r}")
                peer.close()
                time.sleep(0.2)
        self.assertIsNone(self.rx.program.poll(), self.rx.output())

        # The largest frame (65,535 payload bytes, a letter nobody handles) is
        # read whole and answered by nothing; the same connection then verifies.
        peer = Peer(port)
        peer.raw(frame(b"Z" + os.urandom(65534)))
        self.expect_no_answer(peer, 2)
        peer.send(good)
        code, _ = answer_fields(peer.read(8))
        self.assertEqual(code, 1)
        peer.close()
        time.sleep(0.3)

        # Stalled mid-frame: the half frame is dropped once idle; the peer is
        # displaced by a newcomer.
        stalled = Peer(port)
        stalled.raw(bytes(f[:20]))
        time.sleep(3.0)
        # Vanishing mid-frame.
        gone = Peer(self.rx.ports[1])
        gone.raw(frame(verify_request("pair", "", marked=True))[:15])
        gone.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        gone.close()

        for entry in (1, 2):
            with self.subTest(entry=entry):
                peer = self.rx.verified(entry, self)
                peer.send(command(1))
                self.assertEqual(peer.read(10), b"Q\1\1")
                self.rx.player_takes()
                peer.close()
                time.sleep(0.3)
        stalled.close()

    def test_08_a_good_frame_after_junk_on_the_same_connection_is_read(self):
        peer = Peer(self.rx.ports[0])
        peer.raw(b"garbage without the two letters")
        peer.send(verify_request("op", "pw", mac=local_mac()))
        code, _ = answer_fields(peer.read(8))
        self.assertEqual(code, 1)
        # A frame split in two writes and two frames in one write are read.
        whole = frame(command(2))
        peer.raw(whole[:14])
        time.sleep(0.3)
        peer.raw(whole[14:])
        self.assertEqual(peer.read(10), b"Q\1\1")
        self.rx.player_takes()
        peer.raw(frame(b"Z\0") + frame(command(0)))
        self.assertEqual(peer.read(10), b"Q\1\1")
        self.rx.player_takes()
        # A frame stalled past the time-out (2 s) is dropped; the next one counts.
        peer.raw(frame(command(3))[:9])
        time.sleep(3.5)
        self.expect_no_answer(peer, 0.5)
        peer.send(command(4))
        self.assertEqual(peer.read(10), b"Q\1\1")
        self.assertEqual(self.rx.block()[14], 4)
        self.rx.player_takes()
        peer.close()
        time.sleep(0.3)

    def test_09_commit_hands_the_image_to_the_block_but_keeps_the_link_label(self):
        peer = self.rx.verified(1, self)
        image = bytearray(1001)
        image[10] = 20
        image[11] = 2
        image[13] = 0
        image[15] = 1
        image[16] = 2
        image[17] = 3
        image[38:46] = b"12:34:56"
        image[70:100] = b"X" * 30
        image[100:112] = b"demo/one.qmp"
        image[400] = 0
        image[1000] = 0x7E
        peer.send(b"FP\0\0" + bytes(image))
        try:
            self.assertEqual(peer.read(10), b"Q\1\1")
            b = self.rx.block()
            self.assertEqual(b[:70], bytes(image[:70]))
            # The layout to play is the stored file beneath the receiver's
            # root (by default the program folder's copy/).
            stored = os.path.join(self.rx.folder, "copy", "demo", "one.qmp").encode()
            self.assertEqual(b[100:200], stored + bytes(100 - len(stored)))
            self.assertEqual(b[200:], bytes(image[200:]))
            self.assertEqual(b[70:89], b"01.01-01 Control1 \0")
        finally:
            self.rx.player_takes()
        peer.close()
        time.sleep(0.3)

    def test_10_other_letters_and_replies_get_no_answer_on_a_verified_link(self):
        peer = self.rx.verified(1, self)
        before = self.rx.block()
        for name, payload in (("reply", b"Q\1\1"), ("unknown Q sub-code", b"Q\5"),
                              ("unknown letter", b"Z\1\2\3"), ("answer of a verification", b"Q\0\1\1\1\1")):
            with self.subTest(name):
                peer.send(payload)
                self.expect_no_answer(peer, 1.5)
        self.assertEqual(self.rx.block(), before)
        # Still verified: a command is carried out.
        peer.send(command(2))
        self.assertEqual(peer.read(10), b"Q\1\1")
        self.rx.player_takes()
        peer.close()
        time.sleep(0.3)

    def test_99_shut_down_ends_the_receiver_with_a_power_off_and_the_close_player_entry(self):
        peer = self.rx.verified(2, self)
        peer.send(command(15))
        self.assertEqual(peer.read(10), b"Q\1\1")
        answered = time.monotonic()
        b = self.rx.block()
        self.assertEqual((b[10], b[13], b[14]), (21, 1, 14))
        # The player takes it and clears the command, so that the exit's own
        # close-player entry shows.
        self.rx.poke(10, b"\0")
        self.rx.poke(14, b"\0")
        try:
            self.rx.program.wait(30)
        except subprocess.TimeoutExpired:
            self.fail("qmnetnet did not end after the shut-down command")
        # It ends two seconds after its answer, not at once.
        self.assertGreaterEqual(time.monotonic() - answered, 1.8)
        self.assertEqual(self.rx.program.returncode, 0, self.rx.output())
        wait_for(lambda: "PowerOff False" in self.rx.log(self.rx.login_log), 10, "PowerOff on the fake login1")
        self.assertNotIn("Reboot", self.rx.log(self.rx.login_log))
        b = self.rx.block()
        self.assertIsNotNone(b)
        self.assertEqual((b[10], b[13], b[14]), (21, 1, 14))
        peer.close()


class ReceiverRestart(unittest.TestCase):
    """Code 16: a restart request instead of a power-off."""

    def test_restart_ends_the_receiver_with_a_reboot_request(self):
        rx = Receiver()
        try:
            rx.start()
            peer = rx.verified(1, self)
            peer.send(command(16, 2))
            self.assertEqual(peer.read(10), b"Q\1\1")
            b = rx.block()
            self.assertEqual((b[10], b[11], b[13], b[14]), (21, 2, 1, 14))
            try:
                rx.program.wait(30)
            except subprocess.TimeoutExpired:
                self.fail("qmnetnet did not end after the restart command")
            wait_for(lambda: "Reboot False" in rx.log(rx.login_log), 10, "Reboot on the fake login1")
            self.assertNotIn("PowerOff", rx.log(rx.login_log))
            peer.close()
        finally:
            rx.stop()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print("usage: netclient_e2e.py PROGRAM_DIR", file=sys.stderr)
        sys.exit(2)
    PROGRAM_DIR = sys.argv.pop(1)
    try:
        import dbus  # noqa: F401  (the fake services need it)
        import dbusmock  # noqa: F401
    except ImportError as e:
        print(f"missing python module: {e}", file=sys.stderr)
        sys.exit(1)
    unittest.main(verbosity=2)
