#!/usr/bin/env bash
# Installs what is needed, checks that every C++ file keeps the formatting .clang-format
# describes (clang-format-14; bash scripts/formato.sh --todos --aplica rewrites them), then
# tests in stages:
#   1. the core without a display (-DZORBAL_BUILD_GUI=OFF, build dir build-core): every
#      test that needs no screen; a fault in the core shows here first, in minutes;
#   2. the full build (build dir build, or BUILD_DIR) and the whole suite offscreen;
#   3. the libFuzzer targets configured and built with clang-14 (build dir build-fuzz), so
#      they keep building; they are not run here (tests/fuzz/corre.sh runs them).
# The compiler cache is shared, so the second stage compiles little the first did not.
# CORE_ONLY=1 stops after the first stage.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=${JOBS:-$(nproc)}
export JOBS

echo "== formatting (clang-format-14, .clang-format)"
bash scripts/formato.sh --todos

echo "== stage 1: core without a display (build-core)"
BUILD_DIR=build-core bash scripts/build.sh -DZORBAL_BUILD_GUI=OFF
(cd build-core && ctest --output-on-failure -j "$JOBS" --timeout 600)
[ "${CORE_ONLY:-0}" = 1 ] && exit 0

echo "== stage 2: full build and suite (${BUILD_DIR:-build})"
bash scripts/build.sh
(
  cd "${BUILD_DIR:-build}"
  export QT_QPA_PLATFORM=offscreen
  ctest --output-on-failure -j "$JOBS" --timeout 600
)

echo "== stage 3: the fuzz targets build (clang-14, build-fuzz; not run)"
SO_COMPILA=1 bash tests/fuzz/corre.sh
