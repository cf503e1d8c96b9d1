#!/usr/bin/env bash
# Installs the Debian packages the kit needs, and only those that are missing.
# Called by `make demo`, `make test` and CI; safe to run again and again.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config make
  qtbase5-dev qtbase5-dev-tools
  libqt5serialport5-dev libqt5charts5-dev qtmultimedia5-dev libqt5svg5-dev
  libkissfft-dev
  python3
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  # the recording video's player (Qt Multimedia on GStreamer: AVI, WMV2)
  libqt5multimedia5-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  # the loopback RTSP camera of the camera tests (x264enc is in ugly)
  python3-gi gir1.2-gstreamer-1.0 gir1.2-gst-rtsp-server-1.0 gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-tools
  clang libclang-rt-14-dev
  xvfb xauth
  qtkeychain-qt5-dev libsecret-1-0
  gnome-keyring dbus dbus-bin libglib2.0-bin iproute2 util-linux
  # the keyring's unlock prompter of the camera manager's tests
  python3-cryptography
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
