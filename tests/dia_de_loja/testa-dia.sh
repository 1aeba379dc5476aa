#!/usr/bin/env bash
# tools/dia-de-loja in its CI size: 2 terminals, 200 sales, a catalogue of 20,000 items, one
# SEFAZ outage and one kill in the middle of a sale. The day must reconcile (exit 0), the
# outage must have put sales in contingency and the kill must have happened.
#   testa-dia.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
fonte=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falha() { echo "FALHA: $*" >&2; cat "$tmp/dia/relatorio.md" >&2 2>/dev/null || true; exit 1; }

st=0
/usr/bin/python3 "$fonte/tools/dia-de-loja/dia_de_loja.py" --build "$build" --saida "$tmp/dia" \
  --terminais 2 --vendas 200 --itens 20000 --semente 7 \
  --falha sefaz-fora@20-35 --falha mata@50:2 || st=$?
[ "$st" = 0 ] || falha "the day did not reconcile (exit $st)"
rel=$tmp/dia/relatorio.md
grep -q "tudo confere" "$rel" || falha "no reconciliation in the report"
grep -q "PDV 2 morto no meio da venda" "$rel" || falha "terminal 2 was not killed"
grep -Eq "sefaz-fora@20-35.*: [0-9]+ vendas no período, [1-9][0-9]* delas em contingência" "$rel" ||
  falha "the outage put no sale in contingency"
[ -s "$tmp/dia/dia-de-loja.png" ] || falha "no picture"
head -c 8 "$tmp/dia/dia-de-loja.png" | od -An -c | grep -q "P   N   G" || falha "the picture is not a PNG"
sed -n '/## Por terminal/,/## Falhas/p' "$rel"
echo "ok"
