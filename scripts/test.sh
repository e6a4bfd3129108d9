#!/usr/bin/env bash
# Installs what is missing, builds, starts a private PostgreSQL cluster and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-Release}   # no debug info: keeps CI fast
# TAVRINO_WERROR=ON (as .ci/run sets it): compiler warnings stop the build
WERROR=${TAVRINO_WERROR:-OFF}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DTAVRINO_WARNINGS_AS_ERRORS="$WERROR" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

. scripts/pgcluster.sh
trap pg_test_stop EXIT
pg_test_start

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" -j "$(nproc)" --output-on-failure -LE bench "$@"
