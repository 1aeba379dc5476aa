#!/usr/bin/env bash
# The SEFAZ stand-in for a demo terminal in homologation, started when the installation's
# endpoint table points at it.
#   scripts/sefaz-demo.sh start|stop|status
#   scripts/sefaz-demo.sh aponta UF     # writes <root>/dat/nfce-ws.local.ini: UF, homologation -> the stand-in
# "start" does nothing unless <root>/dat/nfce-ws.local.ini names https://127.0.0.1:<port>/.
# The demo PKI (test CA, the stand-in's TLS certificate, an A1 "a1.p12" with password 1234)
# is made once into <root>/dat/certs-demo/; the terminal trusts the stand-in with
# [NFC] CA SEFAZ=<root>/dat/certs-demo/ca.pem in config.ini.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=${TAVRI_PDV_ROOT:-$HOME/tavri/pdv}
RUN=${XDG_RUNTIME_DIR:-/tmp}/zorbal-sefaz-demo
PIDFILE=$RUN/server.pid
TABELA=$ROOT/dat/nfce-ws.local.ini
PKI=$ROOT/dat/certs-demo
PORT_PADRAO=55410

porta() {
  [ -f "$TABELA" ] || return 0
  grep -o 'https://127\.0\.0\.1:[0-9]*/' "$TABELA" | head -1 | sed 's/.*:\([0-9]*\)\//\1/'
}
running() { [ -f "$PIDFILE" ] && kill -0 "$(cat "$PIDFILE")" 2>/dev/null; }

case "${1:-start}" in
  aponta)
    uf=${2:?UF}
    mkdir -p "$ROOT/dat"
    {
      echo "; the SEFAZ stand-in of scripts/sefaz-demo.sh (homologation)"
      echo "[${uf^^}-2]"
      for s in NFeAutorizacao4 NFeConsultaProtocolo4 NFeStatusServico4 NFeRecepcaoEvento4; do
        echo "$s=https://127.0.0.1:$PORT_PADRAO/ws/$s.asmx"
      done
    } > "$TABELA"
    echo "$TABELA points ${uf^^} homologation at 127.0.0.1:$PORT_PADRAO"
    ;;
  start)
    p=$(porta)
    if [ -z "$p" ]; then echo "nfce-ws.local.ini does not point at the stand-in: not started"; exit 0; fi
    if running; then echo "SEFAZ stand-in already running (pid $(cat "$PIDFILE"))"; exit 0; fi
    if (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then echo "port $p already in use"; exit 0; fi
    bash tools/sefaz-server/certs-teste.sh "$PKI" >/dev/null
    mkdir -p "$RUN"
    # The branches' CSCs, as the authority would have them registered (through a pipe: no file,
    # no command line shows them).
    cscs() {
      [ -f "$ROOT/dat/tavri.dat" ] && command -v sqlite3 >/dev/null || return 0
      sqlite3 -separator ' ' "$ROOT/dat/tavri.dat" \
        "select FilCGC,FilCscID,FilCscNum from cdfil000 where FilCscID<>'' and FilCscNum<>''" || true
    }
    /usr/bin/python3 tools/sefaz-server/server.py --host 127.0.0.1 --port "$p" --control-port 0 \
      --cert "$PKI/servidor.pem" --key "$PKI/servidor.key" --ca "$PKI/ca.pem" \
      --schemas platform/nfe/schemas/PL_009_V4 --cscs <(cscs) --tolerancia-futuro 300 \
      --quiet > "$RUN/server.out" 2> "$RUN/server.log" &
    echo $! > "$PIDFILE"
    for _ in $(seq 50); do grep -q '^CONTROLE' "$RUN/server.out" 2>/dev/null && break; sleep 0.1; done
    grep -q '^CONTROLE' "$RUN/server.out" || { echo "SEFAZ stand-in did not start: $RUN/server.log"; exit 1; }
    echo "SEFAZ stand-in on 127.0.0.1:$p (pid $(cat "$PIDFILE")), control: $(awk '/^CONTROLE/{print "http://127.0.0.1:"$2"/__control"}' "$RUN/server.out")"
    ;;
  stop)
    if running; then kill "$(cat "$PIDFILE")"; echo "stopped"; fi
    rm -f "$PIDFILE"
    ;;
  status)
    if running; then echo "running (pid $(cat "$PIDFILE"))"; else echo "not running"; exit 1; fi
    ;;
  *) echo "usage: $0 start|stop|status|aponta UF" >&2; exit 2 ;;
esac
