#!/usr/bin/env bash
# No secret is left where it must not be. On the NFC-e demo installation, with distinct
# values for every secret the terminal holds — the back office's service account (and any
# token it hands out), the A1 certificate's password, the CSC, the e-mail account's
# password — the real terminal starts (it logs in to the back office for the clock), the
# sale tool issues one note authorised by the SEFAZ stand-in and, with SEFAZ gone, one in
# contingency. Then every file under the installation is searched for those values: logs,
# error files, receipts and DANFEs, documents, pictures. Only the places a secret is kept
# on purpose are left out: config.ini (where the installer writes them), the A1 file, the
# demo PKI and the system database (the branch's certificate password comes with it).
#   testa-segredos.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
fonte=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zorbal-segredos.XXXXXX")
trap '[ -n "${GUARDA:-}" ] || rm -rf "$tmp"' EXIT
falha() { echo "FALHA: $*" >&2; exit 1; }

export TAVRI_PDV_DEMO_ROOT=$tmp/pdv-demo ZORBAL_DEMO_PORTA_BO=0 ZORBAL_DEMO_PORTA_SEFAZ=0 BUILD_DIR=$build
export QT_QPA_PLATFORM=offscreen ZORBAL_DEMO_FISCAL=nfce
unset TAVRI_PDV_ROOT
raiz=$TAVRI_PDV_DEMO_ROOT

bo_usuario=svc-Zq7Usuario
bo_senha='Bo#Sg-90210xq'
mail_senha='Ml#Sg-31337kw'
a1_senha='A1#Sg-5150pv'
csc=0123456789ABCDEF0123456789ABCDEF   # the demo branch's CSC
export ZRB_BO_USUARIO=$bo_usuario ZRB_BO_SENHA=$bo_senha ZRB_BO_TOKENS=$tmp/tokens ZORBAL_DEMO_SENHA_A1=$a1_senha

mkdir -p "$raiz/dat"
cp "$build/pacote/config.ini" "$raiz/dat/config.ini"
# poe SECTION LINE: the line right under the section's header (the first value read wins).
poe() {
  awk -v sec="[$1]" -v lin="$2" '{ print } toupper($0) == sec && !feito { print lin; feito = 1 }
    END { if (!feito) { print sec; print lin } }' "$raiz/dat/config.ini" >"$tmp/ini" && mv "$tmp/ini" "$raiz/dat/config.ini"
}
poe SERVER "USUARIO=$bo_usuario"
poe SERVER "SENHA=$bo_senha"
poe EMAIL "SERVIDOR=127.0.0.1"
poe EMAIL "PORTA=9"
poe EMAIL "SENHA=$mail_senha"

cat >"$tmp/terminal" <<FIM
#!/usr/bin/env bash
set -u
r=\$TAVRI_PDV_ROOT
ZORBAL_PDV_SAIR_AO_ABRIR=1 timeout 120 "$build/app/zorbal-pdv" >"$tmp/terminal.out" 2>&1
echo "terminal=\$?" >"$tmp/rel"
sqlite3 "\$r/dat/tavri.ite" "insert or replace into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18');
  insert into cdite000 (IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,IteEmb,IteBai)
  values (789100000001,1,'ARROZ TIPO 1 5KG','','UN','N','B',24.90,24.90,1,'10063021',1,1);"
"$build/tools/pdv-venda/pdv-venda" --raiz "\$r" --item 789100000001 --pag DIN:30 --cpf 52998224725 >"$tmp/v1" 2>&1
echo "venda1=\$? \$(grep '^status=' "$tmp/v1")" >>"$tmp/rel"
pkill -f "sefaz-server/server.py.*\$r" || true
sleep 0.3
"$build/tools/pdv-venda/pdv-venda" --raiz "\$r" --item 789100000001:2 --pag DIN:50 >"$tmp/v2" 2>&1
echo "venda2=\$? \$(grep '^status=' "$tmp/v2")" >>"$tmp/rel"
exit 3
FIM
chmod +x "$tmp/terminal"

st=0
bash "$fonte/scripts/demo.sh" "$tmp/terminal" 2>"$tmp/demo.err" || st=$?
[ "$st" = 3 ] || { cat "$tmp/demo.err" >&2; falha "demo.sh ended with $st"; }
cat "$tmp/rel"
grep -q "^terminal=0$" "$tmp/rel" || { cat "$tmp/terminal.out" >&2; falha "the terminal did not open"; }
grep -q "^venda1=0 status=O$" "$tmp/rel" || { cat "$tmp/v1" >&2; falha "the first note was not authorised"; }
grep -q "^venda2=0 status=F$" "$tmp/rel" || { cat "$tmp/v2" >&2; falha "the second note was not issued in contingency"; }
# The start asks the back office for its clock with the service account (basic
# authentication); a token is handed out only by the screens' calls, so there may be none.
touch "$tmp/tokens"
echo "tokens handed out: $(wc -l <"$tmp/tokens")"
grep -q "ZrbSistema.cgi.* status=200" "$raiz/log/servicos.log" 2>/dev/null || falha "the terminal never called the back office with its service account"

# Every file but the ones that keep a secret on purpose.
mapfile -t arquivos < <(find "$raiz" -type f \
  ! -path "$raiz/dat/config.ini" ! -path "$raiz/dat/certs/*" ! -path "$raiz/dat/certs-demo/*" \
  ! -path "$raiz/dat/tavri.dat" ! -path "$raiz/dat/tavri.dat-*" ! -name '*.p12' | sort)
[ "${#arquivos[@]}" -gt 10 ] || falha "only ${#arquivos[@]} files to look at"
achou=0
procura() {  # name value
  local f
  for f in "${arquivos[@]}"; do
    if grep -a -q -F -- "$2" "$f"; then echo "  $1 in ${f#$raiz/}" >&2; achou=1; fi
  done
}
procura "back-office user" "$bo_usuario"
procura "back-office password" "$bo_senha"
procura "e-mail password" "$mail_senha"
procura "A1 password" "$a1_senha"
procura "CSC" "$csc"
while read -r t; do procura "back-office token" "$t"; done <"$tmp/tokens"
[ "$achou" = 0 ] || falha "secrets found above"
# The logs were written (the search looked at something real).
ls "$raiz/log" | grep -q . || falha "no log written"
echo "ok: ${#arquivos[@]} files, no secret in any"
