#!/usr/bin/env bash
# Runs the widget test programs of a Release build under valgrind's memcheck. The sanitizer
# build cannot see freed memory read inside Qt's own code (Qt is not built with the
# sanitizer); memcheck sees every read, so a window freed while one of its own events still
# runs fails here. Exits non-zero on any memory error or failed test.
# Run it on a session bus (dbus-run-session), as test.sh does.
#
#   scripts/memcheck.sh [build folder]     default: build/release-check
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release-check}
# The programs whose windows run our handlers from Qt's events: forms and their controls,
# script menus, the map view, editor, dialogs, tool windows and inspectors, the run-time, and
# the environment's windows (the designer, its grids and inspector, the objects window).
programs=(
  formwindows_tests scriptbase_forms_widget_tests docmodel_menuhost_tests
  platform_htmlview_tests platform_vcl_tests platform_vcl_menu_tests dialogs_tests
  mapctl_tests mapctl_editor_tests mapctl_dialogs_tests mapctl_toolwindows_tests
  mapctl_inspectors_tests codeedit_tests runtime_tests
  ide_tests ide_inspector_tests ide_windows_tests
)
# One suppression, for a call memcheck misreads (memcheck.supp says which); otherwise these
# programs raise no report from Qt, fontconfig or the C library.
launcher="valgrind;--error-exitcode=99;--leak-check=no;--num-callers=40;-q;--suppressions=$PWD/scripts/memcheck.supp"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQP_BUILD_BENCH=OFF \
  "-DQP_TEST_LAUNCHER=$launcher" >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${programs[@]}"

pattern="^($(IFS='|'; echo "${programs[*]}"))\$"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -R "$pattern"
