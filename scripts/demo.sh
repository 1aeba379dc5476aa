#!/usr/bin/env bash
# A demo installation with every device emulated and configured, started together with
# the terminal and stopped when it ends (scripts/run.sh --demo calls this after the build):
#   - the fiscal device, by ZORBAL_DEMO_FISCAL (run.sh --demo=ecf|sat|nfce):
#       ecf  (default) the virtual fiscal printer inside the terminal ([ECF] MARCA=BEMATECH;
#            its memory and printout stay under the installation);
#       sat  the SAT emulator library, installed into <demo>/bin by the terminal from its
#            library pack ([ECF] MARCA=SAT, [SAT] MARCA=EMULADOR); the extract is printed
#            into <demo>/tmp/recibo.prn;
#       nfce NFC-e in homologation for SP, sent to the SEFAZ stand-in over TLS with a demo
#            A1 certificate and CA made into <demo>/dat/certs-demo ([ECF] MARCA=NFC); the
#            DANFE is printed into <demo>/tmp/danfe.prn;
#     with sat and nfce the demo branch's fiscal data (CNPJ, IE, address, CSC) is written
#     into the demo's database, made by a first start of the terminal when there is none;
#   - a serial scale: tools/scale-emulator on a pty (Toledo protocol, 1,250 kg), with
#     weighed goods read from the scale ([SISTEMA] PESO VARIAVEL=B);
#   - the back-office stand-in with the sample catalogue, customers and users;
#   - the payment-manager simulator for card payments by file exchange ([TEF] TIPO=TEFDIAL).
# The demo has its own installation, $TAVRI_PDV_DEMO_ROOT or ~/tavri/pdv-demo, so a real
# one is never reconfigured. The settings above are written into its config.ini at every
# start; anything else set there by hand is kept.
#
#   scripts/demo.sh [program]     program: the terminal (default: $BUILD_DIR/app/zorbal-pdv)
#
# ZORBAL_DEMO_PORTA_BO: the back office's port (default 55407; 0 picks a free one).
# ZORBAL_DEMO_PORTA_SEFAZ: the SEFAZ stand-in's port with nfce (default 55410; 0: a free one).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
programa=${1:-$BUILD_DIR/app/zorbal-pdv}
fiscal=${ZORBAL_DEMO_FISCAL:-ecf}
case "$fiscal" in
  ecf | sat | nfce) ;;
  *) echo "demo: unknown fiscal device '$fiscal' (ecf, sat or nfce)" >&2; exit 2 ;;
esac
export TAVRI_PDV_ROOT=${TAVRI_PDV_DEMO_ROOT:-$HOME/tavri/pdv-demo}
raiz=$TAVRI_PDV_ROOT
ini=$raiz/dat/config.ini
run=$raiz/tmp/demo
mkdir -p "$raiz/dat" "$raiz/log" "$run"
rm -f "$run/tef.pronto"

pids=()
para_tudo() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -f "$run"/*.pid
}
trap para_tudo EXIT
trap 'exit 130' INT TERM

# config.ini: the installation's default when there is none (the terminal would write the
# same on its first start), then the demo's keys.
if [ ! -f "$ini" ]; then
  padrao=$BUILD_DIR/pacote/config.ini
  [ -f "$padrao" ] || { echo "demo: $padrao not found (configure the build first)" >&2; exit 1; }
  cp "$padrao" "$ini"
fi
# poe SECTION KEY VALUE: the key's line in its section (active or commented) becomes
# KEY=VALUE; a key the section lacks is added under its header, a missing section at the end.
poe() {
  local tmp=$ini.demo
  awk -v sec="$1" -v key="$2" -v val="$3" '
    BEGIN { S = toupper(sec); K = toupper(key); feito = 0 }
    function cabecalho(l) { return l ~ /^[ \t]*\[/ }
    {
      linha = $0; sub(/\r$/, "", linha)
      if (cabecalho(linha)) {
        if (dentro && !feito) { print key "=" val; feito = 1 }
        nome = linha; sub(/^[ \t]*\[/, "", nome); sub(/\][ \t]*$/, "", nome)
        dentro = (toupper(nome) == S)
        print; next
      }
      if (dentro && !feito) {
        k = linha; sub(/^[ \t]*;?[ \t]*/, "", k)
        if (index(k, "=") > 0) {
          k = substr(k, 1, index(k, "=") - 1); sub(/[ \t]+$/, "", k)
          if (toupper(k) == K) { print key "=" val; feito = 1; next }
        }
      }
      print
    }
    END {
      if (!feito && dentro) print key "=" val
      else if (!feito) { print ""; print "[" sec "]"; print key "=" val }
    }' "$ini" >"$tmp"
  mv "$tmp" "$ini"
}

# The back office.
porta_bo=${ZORBAL_DEMO_PORTA_BO:-55407}
/usr/bin/python3 tools/backoffice-server/server.py --host 127.0.0.1 --port "$porta_bo" \
  --cache "$run/bo-cache" --movimento "$run/movimento.db" --quiet >"$run/backoffice.out" 2>"$raiz/log/demo-backoffice.log" &
pids+=($!)
for _ in $(seq 100); do grep -q '^PORTA' "$run/backoffice.out" 2>/dev/null && break; sleep 0.1; done
porta_bo=$(awk '/^PORTA/{print $2; exit}' "$run/backoffice.out")
[ -n "$porta_bo" ] || { echo "demo: the back-office stand-in did not start (log/demo-backoffice.log)" >&2; exit 1; }
poe SERVER PRIMARIO 127.0.0.1
poe SERVER PORTA "$porta_bo"
# The transfer program the terminal starts on its clock: it sends the sales to this back
# office (kept in tmp/demo/movimento.db).
mkdir -p "$raiz/bin"
trf=$BUILD_DIR/tools/tav-trf-pdv/TavTrfPDV
if [ -x "$trf" ]; then install -m 755 "$trf" "$raiz/bin/TavTrfPDV"; else echo "demo: $trf not built: sales stay at the till" >&2; fi

# The scale, on a pty linked from the installation.
balanca=$raiz/tmp/balanca
"$BUILD_DIR/tools/scale-emulator/scale-emulator" --protocol toledo --weight 1.250 --link "$balanca" \
  >"$raiz/log/demo-balanca.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$balanca" ] && break; sleep 0.1; done
[ -e "$balanca" ] || { echo "demo: the scale emulator did not start (log/demo-balanca.log)" >&2; exit 1; }
poe SISTEMA "PESO VARIAVEL" B
poe BALANCA MODELO TOLEDO
poe BALANCA PORTA "$balanca"

# The fiscal device.
# filial CNPJ UF: the demo branch in the installation's database (the first start of the
# real terminal, on the non-fiscal receipt, makes the database when there is none).
filial() {
  local db=$raiz/dat/tavri.dat
  if [ ! -f "$db" ]; then
    poe ECF MARCA NFISC
    ZORBAL_PDV_SAIR_AO_ABRIR=1 QT_QPA_PLATFORM=offscreen timeout 120 "$BUILD_DIR/app/zorbal-pdv" \
      >"$raiz/log/demo-primeira.log" 2>&1 || true
  fi
  [ -f "$db" ] || { echo "demo: the installation's database was not made (log/demo-primeira.log)" >&2; exit 1; }
  sqlite3 "$db" "delete from cdfil000;
    insert into cdfil000 (FilCod,FilCGC,FilIns,FilInsMun,FilRaz,FilFan,FilEnd,FilEndNum,FilBai,FilCep,FilTel,
      FilMun,FilMunIBG,FilUF,FilCNAE,FilCrt,FilAmb,FilCerSer,FilCerSen,FilCscID,FilCscNum)
    values (1,'$1','111111111111','12345','MERCADO ZORBAL DEMO LTDA','MERCADO ZORBAL','RUA DAS FLORES','100',
      'CENTRO','01001000','1133334444','SAO PAULO','3550308','$2','4711302','1',2,'','$3','000001',
      '0123456789ABCDEF0123456789ABCDEF');"
}
sefaz=""
case "$fiscal" in
  ecf)
    poe ECF MARCA BEMATECH
    ;;
  sat)
    # The emulator's unit is activated for CNPJ 11111111111111, IE 111111111111.
    mkdir -p "$raiz/bin"
    pacote=$BUILD_DIR/tools/sat-emulator/pack/PZRBSAT.pack
    [ -f "$pacote" ] || { echo "demo: $pacote not found (build the target sat_emulador_pacote)" >&2; exit 1; }
    cp "$pacote" "$raiz/bin/"
    filial 11111111111111 SP ""
    poe ECF MARCA SAT
    poe SAT MARCA EMULADOR
    poe SAT AMBIENTE H
    poe IMPSAT TIPO DIRETA
    ;;
  nfce)
    # A demo PKI: the stand-in's TLS certificate and the branch's A1, from one test CA.
    # ZORBAL_DEMO_SENHA_A1: the A1's password (default 1234), kept with the branch.
    pki=$raiz/dat/certs-demo
    senha_a1=${ZORBAL_DEMO_SENHA_A1:-1234}
    bash tools/sefaz-server/certs-teste.sh "$pki" "$senha_a1" 11222333000181 >/dev/null
    mkdir -p "$raiz/dat/certs"
    rm -f "$raiz"/dat/certs/*
    cp "$pki/a1.p12" "$raiz/dat/certs/"
    aspa="'"
    filial 11222333000181 SP "${senha_a1//$aspa/$aspa$aspa}"
    porta_sefaz=${ZORBAL_DEMO_PORTA_SEFAZ:-55410}
    /usr/bin/python3 tools/sefaz-server/server.py --host 127.0.0.1 --port "$porta_sefaz" --control-port 0 \
      --cert "$pki/servidor.pem" --key "$pki/servidor.key" --ca "$pki/ca.pem" \
      --schemas platform/nfe/schemas/PL_009_V4 --cscs <(echo "11222333000181 1 0123456789ABCDEF0123456789ABCDEF") \
      --tolerancia-futuro 300 \
      --quiet >"$run/sefaz.out" 2>"$raiz/log/demo-sefaz.log" &
    pids+=($!)
    for _ in $(seq 100); do grep -q '^PORTA' "$run/sefaz.out" 2>/dev/null && break; sleep 0.1; done
    porta_sefaz=$(awk '/^PORTA/{print $2; exit}' "$run/sefaz.out")
    [ -n "$porta_sefaz" ] || { echo "demo: the SEFAZ stand-in did not start (log/demo-sefaz.log)" >&2; exit 1; }
    {
      echo "; the demo's SEFAZ stand-in (homologation), written by scripts/demo.sh"
      echo "[SP-2]"
      for s in NFeAutorizacao4 NFeConsultaProtocolo4 NFeStatusServico4 NFeRecepcaoEvento4; do
        echo "$s=https://127.0.0.1:$porta_sefaz/ws/$s.asmx"
      done
    } >"$raiz/dat/nfce-ws.local.ini"
    poe ECF MARCA NFC
    poe NFC ENVIO LOCAL
    poe NFC "CA SEFAZ" "dat/certs-demo/ca.pem"
    poe IMPNFC TIPO DIRETA
    poe IMPNFC PORTA "FILE:tmp/danfe.prn"
    sefaz="; SEFAZ stand-in 127.0.0.1:$porta_sefaz"
    ;;
esac

# Card payments: the payment manager's folders beside the installation.
tef=$raiz/../TEF_DIAL
mkdir -p "$tef/REQ" "$tef/RESP"
poe TEF TIPO TEFDIAL
poe TEF "PASTA REQ" "$tef/REQ"
poe TEF "PASTA RESP" "$tef/RESP"
/usr/bin/python3 tools/tef-simulator/simulador.py --req "$tef/REQ" --resp "$tef/RESP" --formato centavos \
  --registro "$raiz/log/tef-simulator.json" --controle "$raiz/dat/tef-simulator.json" --pronto "$run/tef.pronto" \
  >"$raiz/log/demo-tef.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "$run/tef.pronto" ] && break; sleep 0.1; done
[ -e "$run/tef.pronto" ] || { echo "demo: the payment-manager simulator did not start (log/demo-tef.log)" >&2; exit 1; }

echo "demo: installation $raiz; back office 127.0.0.1:$porta_bo; scale $balanca (1,250 kg);" \
     "fiscal device $fiscal$sefaz; payment manager $tef" >&2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running without a screen (QT_QPA_PLATFORM=offscreen)." >&2
  export QT_QPA_PLATFORM=offscreen
fi
# The terminal in the foreground; the emulators go with it (trap above).
status=0
"$programa" || status=$?
exit "$status"
