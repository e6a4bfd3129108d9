#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (address and undefined-behaviour sanitizers)
# in their own build folder and runs each for a bounded time, starting from the seed corpus kept in
# tests/fuzz/corpus/<target>/. Not part of the test run.
#
#   scripts/fuzz.sh [-t seconds per target] [-j targets at once] [target ...]
#
# Defaults: 300 seconds each, 3 at once, every target. New inputs go to the build folder's own
# corpus; a finding leaves its input in <build>/findings/<target>/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=300
JOBS=3
while getopts "t:j:h" opt; do
    case $opt in
    t) SECONDS_EACH=$OPTARG ;;
    j) JOBS=$OPTARG ;;
    *) sed -n '2,10p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
ALL_TARGETS=(fuzz_punch_line fuzz_punch_file fuzz_ini_exchange fuzz_report_file fuzz_spreadsheet fuzz_update
             fuzz_report_directives fuzz_email_message)
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=("${ALL_TARGETS[@]}")

# Debian 12's clang 14 with its sanitizer and libFuzzer runtimes; installed when missing.
if ! command -v clang++ >/dev/null || [ -z "$(ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null)" ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-dev >/dev/null ||
        { echo "fuzz.sh: clang++ and libFuzzer are needed (apt-get install clang libclang-rt-dev)" >&2; exit 1; }
fi
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRINO_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "${BUILD_JOBS:-4}" --target "${TARGETS[@]}"

export QT_QPA_PLATFORM=offscreen
# Full stacks of allocations (libzip has no frame pointers), so a suppression can name its frame.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0}

run_one() {
    local t=$1 dir=$BUILD_DIR/fuzz/$1
    mkdir -p "$dir/corpus" "$BUILD_DIR/findings/$t"
    echo "== $t: ${SECONDS_EACH}s"
    if "$BUILD_DIR/tests/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -max_len=16384 -print_final_stats=1 -artifact_prefix="$BUILD_DIR/findings/$t/" \
        "$dir/corpus" "tests/fuzz/corpus/$t" >"$dir/log.txt" 2>&1; then
        echo "== $t: no finding ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log.txt" | grep -o '[0-9]*$') runs)"
    else
        echo "== $t: FINDING, see $dir/log.txt and $BUILD_DIR/findings/$t/" >&2
        return 1
    fi
}
export -f run_one
export SECONDS_EACH BUILD_DIR

status=0
printf '%s\n' "${TARGETS[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one {}' || status=1
exit $status
