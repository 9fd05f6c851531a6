#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the project needs.
# Idempotent and quiet when everything is already there.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config clang-format clazy python3-h2
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qcoro-qt6-dev qtkeychain-qt6-dev libsimdjson-dev libpng-dev
  libcanberra-dev libcanberra-pulse libspeechd-dev
  speech-dispatcher speech-dispatcher-espeak-ng pulseaudio
  qt6-translations-l10n
  libbenchmark-dev libcpp-httplib-dev libsqlite3-dev libssl-dev
  xvfb xauth xdotool x11-utils imagemagick dbus dbus-x11
  fonts-noto-cjk wrk tzdata curl poppler-utils
  dpkg-dev file desktop-file-utils lintian appstream man-db
  cups-daemon cups-client printer-driver-cups-pdf
  openbox python3-pyatspi at-spi2-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
