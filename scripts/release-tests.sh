#!/usr/bin/env bash
# Runs, in a Release build without the sanitizers, the test programs with cases the sanitizer
# build skips: opening under an address-space limit (the sanitizers' shadow memory outgrows any
# limit a test can give) and memory handed back after a release (their allocator holds freed
# memory apart). The programs run directly, not under the build's valgrind launcher.
# Run it on a session bus (dbus-run-session), as test.sh does.
#
#   scripts/release-tests.sh [build folder]     default: build/release-check
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release-check}
programs=(docmodel_objects/docmodel_objects_tests tools_vmdtool/tools_vmdtool_tests tools_qpscript/tools_qpscript_tests)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQP_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${programs[@]##*/}"

export QT_QPA_PLATFORM=offscreen
status=0
for program in "${programs[@]}"; do
  # From the program's own build folder, where ctest runs it.
  (cd "$build/tests/${program%/*}" && "./${program##*/}") || status=1
done
exit $status
