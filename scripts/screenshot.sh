#!/usr/bin/env bash
# Builds and saves PNGs of the first-access wizard's first page, the login window, the period start,
# variables typing and timesheet settings dialogs and the main window (empty, over a seeded company, and with one employee's processed month), drawn under a virtual X server (Xvfb). Usage: scripts/screenshot.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build}
OUT=${1:-screenshots}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target tavrino4_screens make_test_template

mkdir -p "$OUT"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/tests/shell/tavrino4_screens" all "$OUT"
# The punch-file layout window over sample lines and the pages of the import wizard.
for n in import-layout import-file import-filter import-check import-summary; do
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/tests/shell/tavrino4_screens" "$n" "$OUT/$n.png"
done
# The main window over a seeded company of three departments and ten employees, on a private cluster.
. scripts/pgcluster.sh
trap pg_test_stop EXIT
pg_test_start
"$BUILD_DIR/tests/support/make_test_template" >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/tests/shell/tavrino4_screens" main-seeded "$OUT/main_seeded.png"
# One employee's processed month in the punch grid.
xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/tests/shell/tavrino4_screens" main-month "$OUT/main_month.png"
# Every window registered by a tests/shell/screens_*.cpp file, filled from its own seeded database.
xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/tests/shell/tavrino4_screens" registered "$OUT"
ls -l "$OUT"/wizard.png "$OUT"/login.png "$OUT"/main.png "$OUT"/period.png "$OUT"/variables.png \
  "$OUT"/timesheet-settings.png "$OUT"/main_seeded.png "$OUT"/main_month.png
