#!/usr/bin/env bash
# scripts/demo.sh (run.sh --demo) on a temporary demo installation: while the terminal
# runs, every emulator answers where config.ini says (the back office on its port, the
# scale on its pty, the payment manager on its folders); when the terminal ends, they
# are gone. Then the real terminal opens on that configuration, offscreen.
#   testa-demo.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
fonte=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zorbal-demo.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
falha() { echo "FALHA: $*" >&2; exit 1; }

export TAVRI_PDV_DEMO_ROOT=$tmp/pdv-demo ZORBAL_DEMO_PORTA_BO=0 BUILD_DIR=$build QT_QPA_PLATFORM=offscreen
unset TAVRI_PDV_ROOT
raiz=$TAVRI_PDV_DEMO_ROOT

# A stand-in terminal that looks at every device the demo configured, then ends.
cat >"$tmp/terminal" <<FIM
#!/usr/bin/env bash
set -u
r=\$TAVRI_PDV_ROOT/dat/config.ini
val() { awk -v s="\$1" -v k="\$2" 'BEGIN{IGNORECASE=1} /^\[/{d=(\$0=="["s"]")} d && index(\$0, k"=")==1 {print substr(\$0, length(k)+2); exit}' "\$r"; }
{
  echo "raiz=\$TAVRI_PDV_ROOT"
  porta=\$(val SERVER PORTA)
  if [ -n "\$porta" ] && (exec 3<>/dev/tcp/127.0.0.1/\$porta) 2>/dev/null; then echo "bo=ouve"; else echo "bo=mudo"; fi
  echo "balanca=\$("$build/tools/scale-emulator/scale-read" --port "\$(val BALANCA PORTA)" --model "\$(val BALANCA MODELO)" 2>&1 | tr '\n' ' ')"
  echo "peso=\$(val SISTEMA 'PESO VARIAVEL') ecf=\$(val ECF MARCA) tef=\$(val TEF TIPO)"
  echo "emuladores=\$(pgrep -f "\$TAVRI_PDV_ROOT" | wc -l)"
} >"$tmp/relatorio" 2>&1
exit 3
FIM
chmod +x "$tmp/terminal"

st=0
bash "$fonte/scripts/demo.sh" "$tmp/terminal" 2>"$tmp/demo.err" || st=$?
[ "$st" = 3 ] || { cat "$tmp/demo.err" >&2; falha "demo.sh did not pass on the terminal's status (3): $st"; }
cat "$tmp/relatorio"
grep -q "^raiz=$raiz$" "$tmp/relatorio" || falha "the terminal did not run on the demo installation"
grep -q "^bo=ouve$" "$tmp/relatorio" || falha "the back office did not answer on the configured port"
grep -q "1[.,]25" "$tmp/relatorio" || falha "the scale did not weigh 1,250 kg on the configured pty"
grep -q "^peso=B ecf=BEMATECH tef=TEFDIAL$" "$tmp/relatorio" || falha "config.ini lacks the demo's devices"
grep -q "^emuladores=3$" "$tmp/relatorio" || falha "not three emulators (back office, scale, payment manager) running"
# After the terminal: nothing of the demo left running.
sleep 0.5
if pgrep -f "$raiz" >/dev/null; then pgrep -af "$raiz" >&2; falha "emulators still running after the terminal ended"; fi

# Again, with the real terminal: it opens on the demo's configuration (settings kept, none
# duplicated) and closes.
st=0
ZORBAL_PDV_SAIR_AO_ABRIR=1 timeout 120 bash "$fonte/scripts/demo.sh" 2>"$tmp/demo.err" || st=$?
[ "$st" = 0 ] || { cat "$tmp/demo.err" "$raiz/log/pdv.log" >&2 || true; falha "the demo terminal ended with $st"; }
grep -q "Terminal aberto" "$raiz/log/pdv.log" || falha "the demo terminal did not open"
[ "$(grep -c '^MARCA=BEMATECH$' "$raiz/dat/config.ini")" = 1 ] || falha "[ECF] MARCA written twice or not at all"
[ "$(grep -ci '^\[SERVER\]' "$raiz/dat/config.ini")" = 1 ] || falha "a second [SERVER] section"
if pgrep -f "$raiz" >/dev/null; then pgrep -af "$raiz" >&2; falha "emulators still running after the second run"; fi

# The two electronic documents: with ZORBAL_DEMO_FISCAL=sat and =nfce, a sale rung up by
# the sale tool on the demo installation is issued by the SAT emulator / authorised by the
# SEFAZ stand-in (one item put straight into the item database: the catalogue load is a
# screen's work, tested elsewhere).
cat >"$tmp/venda" <<FIM
#!/usr/bin/env bash
set -u
r=\$TAVRI_PDV_ROOT
sqlite3 "\$r/dat/tavri.ite" "insert or replace into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18');
  insert into cdite000 (IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,IteEmb,IteBai)
  values (789100000001,1,'ARROZ TIPO 1 5KG','','UN','N','B',24.90,24.90,1,'10063021',1,1);"
"$build/tools/pdv-venda/pdv-venda" --raiz "\$r" --item 789100000001:2 --pag DIN:50 >"$tmp/venda.out" 2>"$tmp/venda.err"
echo "rc=\$?" >>"$tmp/venda.out"
echo "emuladores=\$(pgrep -f "\$r" | wc -l)" >>"$tmp/venda.out"
exit 3
FIM
chmod +x "$tmp/venda"
for fiscal in sat nfce; do
  rm -rf "$raiz"
  st=0
  ZORBAL_DEMO_FISCAL=$fiscal ZORBAL_DEMO_PORTA_SEFAZ=0 bash "$fonte/scripts/demo.sh" "$tmp/venda" 2>"$tmp/demo.err" || st=$?
  [ "$st" = 3 ] || { cat "$tmp/demo.err" >&2; falha "$fiscal: demo.sh ended with $st"; }
  cat "$tmp/venda.out"
  grep -q "^rc=0$" "$tmp/venda.out" || { cat "$tmp/venda.err" >&2; falha "$fiscal: the sale was not concluded"; }
  grep -q "^status=O$" "$tmp/venda.out" || falha "$fiscal: the document was not issued/authorised"
  case $fiscal in
    sat)
      grep -q "^chave=35[0-9]\{4\}1111111111111159" "$tmp/venda.out" || falha "sat: not a CF-e key of the emulator's unit"
      [ -f "$raiz/bin/libsat.so" ] || falha "sat: the library pack was not installed"
      grep -q "^emuladores=3$" "$tmp/venda.out" || falha "sat: not three emulators running"
      ;;
    nfce)
      grep -q "^chave=35[0-9]\{4\}1122233300018165" "$tmp/venda.out" || falha "nfce: not an NFC-e key of the demo branch"
      grep -q "^emuladores=4$" "$tmp/venda.out" || falha "nfce: not four emulators (with SEFAZ) running"
      ;;
  esac
  sleep 0.5
  if pgrep -f "$raiz" >/dev/null; then pgrep -af "$raiz" >&2; falha "$fiscal: emulators still running after the terminal ended"; fi
done
echo "ok: demo devices up with the terminal and gone after it; SAT and NFC-e demos issue a sale"
