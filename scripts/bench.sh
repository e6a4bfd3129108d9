#!/usr/bin/env bash
# Builds, starts a private PostgreSQL cluster and runs the benchmarks (ctest label "bench");
# extra arguments go to ctest, e.g. `bash scripts/bench.sh -R bench_import`.
# A benchmark's own options: run it by hand inside the cluster, e.g.
#   BENCH_ARGS="--employees 500" bash scripts/bench.sh -R bench_import
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-Release}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

. scripts/pgcluster.sh
trap pg_test_stop EXIT
pg_test_start

export QT_QPA_PLATFORM=offscreen
if [ -n "${BENCH_ARGS:-}" ]; then
  # the template the benchmarks copy, then each selected benchmark with the given options
  ctest --test-dir "$BUILD_DIR" --output-on-failure -R '^db_template_setup$'
  for t in $(ctest --test-dir "$BUILD_DIR" -L bench -N "$@" | sed -n 's/^ *Test *#[0-9]*: *//p' | grep '^bench_'); do
    # shellcheck disable=SC2086
    "$BUILD_DIR/bench/$t" $BENCH_ARGS
  done
else
  ctest --test-dir "$BUILD_DIR" --output-on-failure -L bench "$@"
fi
