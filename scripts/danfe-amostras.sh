#!/usr/bin/env bash
# Renders the DANFE NFC-e samples (normal, offline contingency, homologation) into docs/:
# danfe-amostra prints them as ESC/POS bytes, escpos-view draws each as PNG and text.
# Run on demand (not by the tests): bash scripts/danfe-amostras.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
nice cmake --build "$BUILD_DIR" -j2 --target danfe-amostra escpos-view
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ZORBAL_BINARY_DIR="$PWD/$BUILD_DIR" "$BUILD_DIR/tools/danfe-amostra/danfe-amostra" "$tmp" >/dev/null
for n in normal contingencia homologacao; do
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tools/escpos-view/escpos-view" "$tmp/danfe-nfce-$n.prn" \
    "docs/danfe-nfce-$n.png" --pagina 850 --texto "docs/danfe-nfce-$n.txt"
done
echo "docs/danfe-nfce-{normal,contingencia,homologacao}.{png,txt}"
