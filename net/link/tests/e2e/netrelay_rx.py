#!/usr/bin/env python3
"""The receiving side of a live relay test: the FTP server (pyftpdlib on
127.0.0.1) and the real qmnetnet in link mode 2 polling it, from the
temporary program folder of netrelay_e2e.py (entry 1 with a password and the
adapter check, entry 2 paired).

Usage: netrelay_rx.py PROGRAM_DIR. Prints one JSON line (port, server folder,
copy folder, block path, adapter address, pairing ID and secret), then serves
commands on stdin, one a line, each answered by one JSON line:
  take    the player takes the block's entry (state 0)
  block   the block's bytes (hex, "" while there is none)
  list    the files of the server's and the program's folders
  output  the receiver's last output
End of input stops everything. A missing module or program fails at start.
"""

import base64
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import netrelay_e2e as nr  # noqa: E402  (sets up the relay fixture)
import netclient_e2e as nc  # noqa: E402


def say(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    nc.PROGRAM_DIR = sys.argv[1]
    rx = nc.Receiver()
    server = None
    try:
        folder = os.path.join(rx.tmp, "server")
        os.makedirs(folder)
        server = subprocess.Popen([sys.executable, nr.SERVER_SCRIPT, folder, nr.USER, nr.PASSWORD],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = server.stdout.readline().strip()
        if not line.isdigit():
            say({"error": "the FTP test server did not start (python3-pyftpdlib missing?): "
                 + server.stderr.read().decode(errors="replace")})
            return 1
        nr.FTP["port"] = int(line)
        rx.start()
        say({"port": nr.FTP["port"], "user": nr.USER, "password": nr.PASSWORD, "server": folder,
             "copy": os.path.join(rx.folder, "copy"), "mac": nc.local_mac(), "pairId": nc.PAIR_ID,
             "pairSecret": base64.b64encode(nc.PAIR_SECRET).decode(), "relayIds": [nr.RELAY_ID[1], nr.RELAY_ID[2]]})
        for cmd in sys.stdin:
            cmd = cmd.strip()
            if cmd == "take":
                rx.player_takes()
                say({"ok": True})
            elif cmd == "block":
                b = rx.block()
                say({"block": b.hex() if b else ""})
            elif cmd == "list":
                out = {}
                for top in (folder, rx.folder):
                    for d, _, names in os.walk(top):
                        out[os.path.relpath(d, rx.tmp)] = sorted(names)
                say({"list": out})
            elif cmd == "output":
                say({"output": rx.output()})
            else:
                say({"error": "unknown command " + cmd})
        return 0
    except BaseException as e:  # noqa: BLE001  (the driver reads the reason)
        say({"error": repr(e) + " " + (rx.output() if getattr(rx, "stderr", None) else "")})
        return 1
    finally:
        rx.stop()
        if server:
            server.kill()
            server.wait(10)


if __name__ == "__main__":
    sys.exit(main())
