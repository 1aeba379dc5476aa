#!/usr/bin/env bash
# Renders the SAT extracts (a sale and its cancellation, issued through the SAT emulator)
# into docs/ with escpos-view: docs/sat-extrato-venda.png/.txt and
# docs/sat-extrato-cancelamento.png/.txt.
#   bash scripts/amostras-sat.sh            (after a build of test_sat and escpos-view)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target test_sat escpos-view sat_emulador_pacote >/dev/null
out="$BUILD_DIR/amostras-sat"
rm -rf "$out" && mkdir -p "$out"
SAT_AMOSTRAS_DIR="$(realpath "$out")" QT_QPA_PLATFORM=offscreen \
  "$BUILD_DIR/tests/sat/test_sat" --gtest_filter='Cancelamento.ExtratosDeVendaEDeCancelamento' >/dev/null
for n in venda cancelamento; do
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tools/escpos-view/escpos-view" \
    "$out/sat-extrato-$n.prn" "docs/sat-extrato-$n.png" --texto "docs/sat-extrato-$n.txt"
done
echo "docs/sat-extrato-venda.png docs/sat-extrato-cancelamento.png"
