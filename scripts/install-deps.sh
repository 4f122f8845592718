#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent and quiet: packages already present are skipped, apt runs only
# when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang
  libgtest-dev libgmock-dev libbenchmark-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-image-formats-plugins
  libgl-dev
  # headless display and screenshots for window tests
  xvfb xauth x11-utils
  # monitor power (DPMS of the X extension library); xset for the check by hand
  libx11-dev libxext-dev x11-xserver-utils
  # GIF pictures written by the picture-effect class (Qt writes none)
  libgif-dev
  # the desktop's default editor of item files (xdg-open); pgrep in scripts/run.sh
  xdg-utils procps
  # real pointer and key events for the play-out window tests
  xdotool
  # fonts: metric-compatible Latin fonts and a CJK font
  fontconfig libfontconfig-dev fonts-liberation2 fonts-crosextra-carlito fonts-wqy-microhei
  # Windows metafiles in rich text and picture items; libwmf links libjpeg and
  # draws its texts with the URW fonts it only recommends
  libwmf-dev libjpeg-dev fonts-urw-base35
  # video and music: GStreamer with its decoders, the X video sinks, Qt Multimedia
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-x qt6-multimedia-dev
  # office documents: LibreOffice with its windows (the editor's office entries
  # open documents in it for the user), which the players also run headless
  # and private (driven through UNO by Debian's python3) for the word
  # processor, spreadsheet and slides
  libreoffice-writer libreoffice-calc libreoffice-impress libreoffice-draw python3-uno
  # office pages played from the PDFs our LibreOffice converts them to; the
  # tests write their Word and Excel fixtures with python-docx and openpyxl
  qt6-pdf-dev python3-docx python3-openpyxl
  # external programs placed on the X desktop: the EWMH, X-Resource and
  # shape extensions of xcb
  libxcb1-dev libxcb-ewmh-dev libxcb-res0-dev libxcb-shape0-dev
  # web pages: Qt WebEngine (its helper process comes with the core library's
  # -bin package, which the development package does not pull in)
  qt6-webengine-dev libqt6webenginecore6-bin
  # the network programs: secrets in the desktop's credential store
  # (QtKeychain over the secret service); the tests run a private session
  # bus with gnome-keyring and a fake systemd-timedated on it
  qtkeychain-qt6-dev gnome-keyring dbus-daemon
  # and a protocol client of ours with fake logind and timedated (dbusmock)
  python3-dbus python3-dbusmock
  # the FTP relay: libcurl; its tests run pyftpdlib (with TLS) on loopback
  libcurl4-openssl-dev python3-pyftpdlib python3-openssl openssl
  # and once more on vsftpd, which the tests start themselves (unprivileged,
  # on a free loopback port); the system's own FTP service stays off
  vsftpd
  # the queue player's icon in a notification area (the tray host of its tests)
  trayer
  # databases: Qt SQL over unixODBC, the Access (mdbtools) and SQLite ODBC drivers
  unixodbc unixodbc-dev libqt6sql6-odbc odbc-mdbtools mdbtools libsqliteodbc sqlite3
  # serial devices (keypads, meters, counters, the LED controller) through Qt
  # Serial Port; the tests link pseudo-terminal pairs with socat
  qt6-serialport-dev socat
  # printed logs read back from their PDFs
  poppler-utils
  # operators' passwords (Argon2id) and signed updates (Ed25519 of minisign);
  # the tests sign their update files with the minisign tool
  libsodium-dev minisign
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The Flash items' emulator (Ruffle) comes from npm: Node.js with npm, unless
# a Node.js that brings its own npm is installed already.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

# LibreOffice's builds without windows conflict with those packages: they go
# in the same step.
if [ ${#missing[@]} -gt 0 ]; then
  for p in libreoffice-core-nogui libreoffice-writer-nogui libreoffice-calc-nogui \
           libreoffice-impress-nogui libreoffice-draw-nogui; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p-")
    fi
  done
fi

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  # Installing vsftpd starts it as the system's FTP service: the tests need
  # only its program, so a service this set-up brought is stopped and left off.
  if printf '%s\n' "${missing[@]}" | grep -qx vsftpd; then
    if [ -d /run/systemd/system ]; then
      $SUDO systemctl disable --now vsftpd >/dev/null 2>&1 || true
    else
      $SUDO service vsftpd stop >/dev/null 2>&1 || true
    fi
  fi
fi

# Ruffle at the version the lock file pins, into hosted/flash/ruffle/
# (git-ignored; the build copies it beside the programs). Nothing is fetched
# at run time. Installed again only when the lock file changes.
ruffle="$(dirname "$0")/../hosted/flash/ruffle"
if ! cmp -s "$ruffle/package-lock.json" "$ruffle/node_modules/.qm-installed-lock" 2>/dev/null; then
  echo "install-deps: installing Ruffle (npm ci)"
  npmci=(npm ci --prefix "$ruffle" --ignore-scripts --no-audit --no-fund --loglevel=error)
  npmerr=$(mktemp)
  if ! "${npmci[@]}" --fetch-retries=1 --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=5000 >/dev/null 2>"$npmerr"; then
    # Behind an intercepting proxy whose certificate authority this system
    # does not hold, the registry's certificate cannot be checked.
    # The lock file pins every package's SHA-512, and npm refuses a package
    # whose bytes differ, so the download is retried without the certificate
    # check only then.
    if grep -q "certificate" "$npmerr" &&
      [ "$(grep -c '"node_modules/' "$ruffle/package-lock.json")" -eq "$(grep -c '"integrity": "sha512-' "$ruffle/package-lock.json")" ]; then
      echo "install-deps: the registry's certificate could not be checked; fetching by the lock file's SHA-512 only"
      "${npmci[@]}" --strict-ssl=false >/dev/null
    else
      cat "$npmerr" >&2
      exit 1
    fi
  fi
  rm -f "$npmerr"
  cp "$ruffle/package-lock.json" "$ruffle/node_modules/.qm-installed-lock"
fi
