#!/usr/bin/env bash
# Runs a command with a secret store of its own: gnome-keyring's secrets component on the
# session bus the command is given (run this inside dbus-run-session), unlocked with a
# throw-away password, its keyring files in a temporary folder. The user's own keyring is
# never started or touched. The command finds the keyring files under $PRIVATE_KEYRING_DATA.
# The store ends with the bus.
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  echo "private-keyring.sh: no session bus; run it inside dbus-run-session" >&2
  exit 1
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
printf 'private' | HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
  gnome-keyring-daemon --unlock --components=secrets >/dev/null
PRIVATE_KEYRING_DATA="$home/data" "$@"
