#!/usr/bin/env bash
# Regenerates the pictures and the resource lists from the SVG sources:
#   bash resources/gerar.sh [build-dir]
# Renders every picture of the three bundles with zorbal_svg2img and rewrites
# img/ and the .qrc files. Commit the result; the normal build only packs it.
set -euo pipefail
BUILD=$(realpath "${1:-build}")
cd "$(dirname "$0")"
python3 svg/gerar_svg.py
cmake --build "$BUILD" --target zorbal_svg2img
TOOL=$(find "$BUILD" -name zorbal_svg2img -type f -perm -u+x | head -1)
mkdir -p img/jpg img/png

# Bundle and pictures, as the loaders look them up.
PZORBPDV_JPG="ZORBLG01 ANTIALCO BLOQCAIXA"
PZORBAL_JPG="IMG_MOLDURA rd_bt_hor rd_batida rd_Logo Rd_Mens IMG_MLDOVAL"
PZORBAL_PNG="IMG_MOLDURA IMG_MLDOVAL IMG_MLDESCU rd_bt_hor Rd_Mens prc2 rd_batida rd_Logo exclamac cxVazio cxUsado cxAtual logoNFC Err_Imp Err_Pap Err_Net Flt_Crg logoSAT"
ZEVEZUR_PNG="IMG_FOTOCAO"

for n in $PZORBPDV_JPG $PZORBAL_JPG; do QT_QPA_PLATFORM=offscreen "$TOOL" "svg/$n.svg" "img/jpg/$n.jpg"; done
for n in $PZORBAL_PNG $ZEVEZUR_PNG; do QT_QPA_PLATFORM=offscreen "$TOOL" "svg/$n.svg" "img/png/$n.png"; done

qrc() {  # qrc <bundle> <jpg names> <png names>
  {
    echo '<!DOCTYPE RCC><RCC version="1.0">'
    echo '<qresource prefix="/">'
    for n in $2; do echo "  <file alias=\"jpg/$n\">img/jpg/$n.jpg</file>"; done
    for n in $3; do echo "  <file alias=\"png/$n\">img/png/$n.png</file>"; done
    echo '</qresource>'
    echo '</RCC>'
  } > "$1.qrc"
}
qrc PZORBPDV "$PZORBPDV_JPG" ""
qrc PZORBAL "$PZORBAL_JPG" "$PZORBAL_PNG"
qrc ZEVEZUR "" "$ZEVEZUR_PNG"
