#!/usr/bin/env bash
# Installs what is missing, makes a release build, registers it and starts Kiv Quillpad.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQP_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)"

program="$build/ide/quillpad"
if [ ! -x "$program" ]; then
  echo "Everything is built, but the program quillpad is not built yet."
  exit 0
fi
# The session bus starts the run-time, and the run-time reaches the environment, through
# what the registration writes.
"$program" /regserver
launch=("$program" "$@")
# Without a session bus the program runs on one of its own.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then
  launch=(dbus-run-session -- "${launch[@]}")
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "${launch[@]}"
fi
exec "${launch[@]}"
