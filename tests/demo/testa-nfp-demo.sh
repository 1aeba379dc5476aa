#!/usr/bin/env bash
# scripts/nfp-demo.sh on a temporary installation: the demo's file server and database are
# set up as a shop's. The FTP server answers AUTH TLS, takes an upload over FTPS (its
# certificate checked) and refuses a plain-text login; no database account answers over TCP
# without its password (root included); the passwords are in owner-only files, never on a
# command line.
#   testa-nfp-demo.sh SOURCE_DIR
set -euo pipefail
fonte=$(cd "$1" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zorbal-nfp-demo.XXXXXX")
export TAVRI_PDV_ROOT=$tmp/pdv XDG_RUNTIME_DIR=$tmp/run
run=$XDG_RUNTIME_DIR/zorbal-nfp-demo
para() { bash "$fonte/scripts/nfp-demo.sh" stop > /dev/null 2>&1 || true; rm -rf "$tmp"; }
trap para EXIT
falha() { echo "FALHA: $*" >&2; exit 1; }

mkdir -p "$TAVRI_PDV_ROOT/dat" "$XDG_RUNTIME_DIR"
printf '[SISTEMA]\nPDV=1\n[NFP]\nGERAR=S\n' > "$TAVRI_PDV_ROOT/dat/config.ini"
bash "$fonte/scripts/nfp-demo.sh" start > /dev/null
ini=$TAVRI_PDV_ROOT/dat/config.ini
val() { awk -v k="$1" 'index($0, k"=")==1 {print substr($0, length(k)+2); exit}' "$ini"; }
pf=$(val "PORTA FTP"); pb=$(val "PORTA BD"); sf=$(val "SENHA FTP"); sb=$(val "SENHA BD")
[ "$(val FTPS)" = "S" ] || falha "FTPS não ligado no config.ini"
[ -n "$sf" ] && [ -n "$sb" ] || falha "senhas não escritas"

# The servers take a moment to listen.
for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/"$pf") 2>/dev/null && break; sleep 0.1; done
echo conteudo > "$tmp/x.53K"
curl -sS --max-time 20 --ftp-create-dirs --ssl-reqd --cacert "$(val "CA FTP")" -T "$tmp/x.53K" -u "pdv:$sf" \
  "ftp://127.0.0.1:$pf/NFP/x.53K" || falha "upload por FTPS recusado"
cmp -s "$tmp/x.53K" "$run/ftp/NFP/x.53K" || falha "arquivo não chegou inteiro"
if curl -sS --max-time 20 -T "$tmp/x.53K" -u "pdv:$sf" "ftp://127.0.0.1:$pf/y.53K" 2>/dev/null; then
  falha "login em texto puro aceito"
fi
[ ! -e "$run/ftp/y.53K" ] || falha "arquivo gravado sem TLS"

for u in root pdv mariadb.sys "$(id -un)"; do
  if mariadb --no-defaults --connect-timeout=10 -h127.0.0.1 -P"$pb" -u"$u" -e 'select 1' > /dev/null 2>&1; then
    falha "$u entrou por TCP sem senha"
  fi
done
printf '[client]\npassword=%s\n' "$sb" > "$tmp/cliente.cnf"; chmod 600 "$tmp/cliente.cnf"
mariadb --defaults-extra-file="$tmp/cliente.cnf" --connect-timeout=10 -h127.0.0.1 -P"$pb" -updv retaguarda \
  -e 'select count(*) from cdarq000' > /dev/null || falha "pdv com a senha recusado"

[ "$(stat -c %a "$run/ftp.credenciais")" = "600" ] || falha "credenciais do FTP legíveis por outros"
[ "$(stat -c %a "$ini")" = "600" ] || falha "config.ini legível por outros"
if ps -eo args | grep -F -e "$sf" -e "$sb" | grep -v grep > /dev/null; then
  falha "senha na linha de comando de um processo"
fi
echo "nfp-demo: ok"
