#!/usr/bin/env bash
# The whole suite built and run under AddressSanitizer + UndefinedBehaviorSanitizer, in a
# build folder of its own (build-asan). Not part of CI (the build shares nothing with the
# compiler cache of the normal one); run it before a release and after a change to memory
# handling.
#   scripts/sanitizadores.sh            core and screens (the whole suite, offscreen)
#   scripts/sanitizadores.sh --core     the core only (-DZORBAL_BUILD_GUI=OFF), about half the time
# Extra arguments after the option go to ctest (e.g. -R venda).
set -euo pipefail
cd "$(dirname "$0")/.."
gui=ON
if [ "${1:-}" = --core ]; then gui=OFF; shift; fi
BUILD_DIR=${BUILD_DIR:-build-asan}
[ "$gui" = OFF ] && BUILD_DIR=${BUILD_DIR}-core
JOBS=${JOBS:-$(nproc)}
BUILD_DIR=$BUILD_DIR JOBS=$JOBS bash scripts/build.sh -DZORBAL_SANITIZE=ON -DZORBAL_BUILD_BENCH=OFF \
  -DZORBAL_BUILD_GUI=$gui -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Leaks are reported too; the suppressions name only third-party libraries' process-wide state.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizadores/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" --timeout 1800 "$@"
