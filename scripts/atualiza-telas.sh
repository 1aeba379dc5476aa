#!/usr/bin/env bash
# Refreshes the pictures of docs/screens from the screen tests. The tests leave their
# pictures in the build tree (<build>/docs/screens); this builds and runs the screen
# tests offscreen and copies what they drew into the sources, for a commit of its own.
#   bash scripts/atualiza-telas.sh            (build dir: build, or BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export QT_QPA_PLATFORM=offscreen
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j "$JOBS"
rm -rf "$BUILD_DIR/docs/screens"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" -R "tela|e2e|dialog|clipsq"
mkdir -p docs/screens
cp "$BUILD_DIR"/docs/screens/*.png docs/screens/
echo "docs/screens refreshed from $BUILD_DIR/docs/screens ($(ls "$BUILD_DIR"/docs/screens/*.png | wc -l) pictures)"
