#!/usr/bin/env bash
# Installs what the build, the application, the local service and the tests need on Debian 12.
# Idempotent: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-httpserver-dev libqt6sql6-sqlite
  libqt6opengl6-dev qt6-shadertools-dev libqt6svg6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-window qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qtqml-workerscript qml6-module-qtqml-models qml6-module-qtwebengine
  qml6-module-qttest qt6-qpa-plugins
  libmpv-dev qcoro-qt6-dev libqrcodegencpp-dev qtkeychain-qt6-dev libbenchmark-dev
  ffmpeg xvfb xauth libgl1-mesa-dri libegl-mesa0 libglx-mesa0 fonts-dejavu-core
  imagemagick zbar-tools poppler-utils dbus xdotool curl mpv ccache openssl
  clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev lintian
  at-spi2-core python3-pyatspi qt6-wayland weston
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install: every package is already installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
