#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with,
# but only those that are missing. Used by run.sh and test.sh.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  qt6-base-dev qt6-declarative-dev libgl-dev libqt6sql6-sqlite
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  qtkeychain-qt6-dev gnome-keyring libsecret-tools
  xvfb xauth dbus openbox x11-utils valgrind
  qt6-translations-l10n
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo -n)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
