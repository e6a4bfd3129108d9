#!/usr/bin/env bash
# Builds and saves PNGs of the first-access wizard's first page, the login window and the empty
# main window, drawn under a virtual X server (Xvfb). Usage: scripts/screenshot.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build}
OUT=${1:-screenshots}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target tavrino4_screens

mkdir -p "$OUT"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/tests/shell/tavrino4_screens" all "$OUT"
ls -l "$OUT"/wizard.png "$OUT"/login.png "$OUT"/main.png
