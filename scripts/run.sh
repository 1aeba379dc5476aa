#!/usr/bin/env bash
# Installs what is needed, builds, creates an installation when there is none,
# and starts the terminal. The installation root is $TAVRI_PDV_ROOT, else ~/tavri/pdv.
#   scripts/run.sh --demo   a demo installation ($TAVRI_PDV_DEMO_ROOT, else ~/tavri/pdv-demo)
#                           with every device emulated, started and stopped with the
#                           terminal (see scripts/demo.sh); the fiscal device is the
#   --demo=sat|nfce|ecf     SAT emulator, NFC-e with the SEFAZ stand-in, or (default) the
#                           virtual fiscal printer
set -euo pipefail
cd "$(dirname "$0")/.."
demo=0
for a in "$@"; do
  case "$a" in
    --demo) demo=1 ;;
    --demo=ecf | --demo=sat | --demo=nfce) demo=1; export ZORBAL_DEMO_FISCAL=${a#--demo=} ;;
    -h|--help) sed -n '2,9s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown option '$a' (use --demo, --demo=sat, --demo=nfce, --demo=ecf or nothing)" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh
bash scripts/build.sh
if [ "$demo" = 1 ]; then
  exec bash scripts/demo.sh
fi
export TAVRI_PDV_ROOT=${TAVRI_PDV_ROOT:-$HOME/tavri/pdv}
# The transfer program the terminal starts on its clock, from the installation's bin/.
mkdir -p "$TAVRI_PDV_ROOT/bin"
trf=${BUILD_DIR:-build}/tools/tav-trf-pdv/TavTrfPDV
if [ -x "$trf" ]; then install -m 755 "$trf" "$TAVRI_PDV_ROOT/bin/TavTrfPDV"; else echo "$trf not built: sales stay at the till" >&2; fi
# The two voice folders of the spoken price check, recorded once.
BUILD_DIR="${BUILD_DIR:-build}" bash scripts/gera-vozes.sh --se-faltar "$TAVRI_PDV_ROOT" || echo "voices not recorded" >&2
# A back office to talk to: the sample one on loopback, unless one is configured.
if [ -x scripts/backoffice-demo.sh ]; then
  bash scripts/backoffice-demo.sh || echo "back office stand-in not started" >&2
fi
# The SEFAZ stand-in, when the installation's NFC-e endpoint table points at it.
bash scripts/sefaz-demo.sh start || echo "SEFAZ stand-in not started" >&2
# With NFP on and no file server configured: a local FTP server and database for it.
bash scripts/nfp-demo.sh start || echo "NFP stand-ins not started" >&2
# A payment manager to talk to when config.ini names a file-exchange card route.
bash scripts/tef-demo.sh || echo "payment-manager simulator not started" >&2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running without a screen (QT_QPA_PLATFORM=offscreen)." >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec "${BUILD_DIR:-build}/app/zorbal-pdv"
