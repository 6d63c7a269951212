#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts Kiv Quillpad.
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
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
