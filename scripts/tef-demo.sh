#!/usr/bin/env bash
# Starts the payment-manager simulator (tools/tef-simulator) for the demo when config.ini
# names a file-exchange card route ("TIPO" of [TEF] = TEFDIAL or TEFDISC), watching the
# folders the terminal will use. Nothing happens for any other route, or when one is
# already running for this installation.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ=${TAVRI_PDV_ROOT:-$HOME/tavri/pdv}
INI="$RAIZ/dat/config.ini"
[ -f "$INI" ] || exit 0
read -r TIPO REQ RESP FORMATO < <(/usr/bin/python3 - "$INI" "$RAIZ" <<'PY'
import configparser, os, sys
c = configparser.ConfigParser(interpolation=None, strict=False)
c.optionxform = str.upper
try:
    c.read(sys.argv[1], encoding="latin-1")
except configparser.Error:
    pass
t = c.get("TEF", "TIPO", fallback="SEM").strip().upper()
disc = t == "TEFDISC"
base = os.path.join(sys.argv[2], "..", "TEF_DISC" if disc else "TEF_DIAL")
req = c.get("TEF", "PASTA REQ", fallback=os.path.join(base, "REQ")).strip()
resp = c.get("TEF", "PASTA RESP", fallback=os.path.join(base, "RESP")).strip()
fmt = c.get("TEF", "FORMATO VALOR", fallback="VIRGULA" if disc else "CENTAVOS").strip().upper()
print(t or "SEM", req, resp, "virgula" if fmt.startswith("V") else "centavos")
PY
)
case "$TIPO" in TEFDIAL|TEFDISC) ;; *) exit 0 ;; esac
PIDF="$RAIZ/tmp/tef-simulator.pid"
mkdir -p "$RAIZ/tmp" "$RAIZ/log"
if [ -f "$PIDF" ] && kill -0 "$(cat "$PIDF")" 2>/dev/null; then exit 0; fi
nohup /usr/bin/python3 tools/tef-simulator/simulador.py --req "$REQ" --resp "$RESP" --formato "$FORMATO" \
  --registro "$RAIZ/log/tef-simulator.json" --controle "$RAIZ/dat/tef-simulator.json" \
  >"$RAIZ/log/tef-simulator.log" 2>&1 &
echo $! >"$PIDF"
echo "payment-manager simulator started ($TIPO): $REQ -> $RESP" >&2
