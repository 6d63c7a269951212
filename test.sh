#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQP_SANITIZE=ON
cmake --build "$build" -j "$(nproc)"
# The fuzz targets (built with clang), each over its saved inputs and then for 20 seconds.
./scripts/fuzz.sh 20

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# A private bus with a secret store of its own: no test reaches the user's keyring.
dbus-run-session -- ./scripts/private-keyring.sh ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
# The widget programs again, in a Release build under valgrind, which sees freed memory read
# inside Qt's own code.
dbus-run-session -- ./scripts/memcheck.sh
# The cases the sanitizers cannot run (address-space limits, memory handed back), in that
# Release build without valgrind.
dbus-run-session -- ./scripts/release-tests.sh
