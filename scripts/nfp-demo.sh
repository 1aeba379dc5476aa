#!/usr/bin/env bash
# The file server and remote database of the NFP uploads, on loopback, for a terminal
# whose config.ini turns NFP on ([NFP] GERAR=S) and names no server of its own.
#   scripts/nfp-demo.sh start|stop|status
# "start" makes an FTP account and a MariaDB database (table cdarq000) under
# $XDG_RUNTIME_DIR/zorbal-nfp-demo with fresh random passwords, and writes the
# [NFP] server keys into config.ini. It does nothing when NFP is off or when
# SERVIDOR FTP already names a server.
# Set up as a shop's would be: the FTP server offers and requires explicit FTPS (its own
# certificate, which the terminal checks: CA FTP), its account comes from a file only the
# owner reads; the database has a password on every account reachable over TCP and its
# root is reached on the private socket by the system user alone (unix_socket).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=${TAVRI_PDV_ROOT:-$HOME/tavri/pdv}
INI=$ROOT/dat/config.ini
RUN=${XDG_RUNTIME_DIR:-/tmp}/zorbal-nfp-demo

chave() {  # chave SECTION KEY
  [ -f "$INI" ] || return 0
  awk -v sec="[$1]" -v key="$2" 'BEGIN{IGNORECASE=1}
    /^\[/{s=(toupper($0) ~ "^\\" toupper(sec))}
    s && $0 ~ "^[ \t]*" key "[ \t]*=" {sub(/^[^=]*=[ \t]*/,""); sub(/[ \t\r]*$/,""); print; exit}' "$INI"
}
vivo() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }
livre() { /usr/bin/python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])'; }

case "${1:-start}" in
  start)
    gerar=$(chave NFP GERAR)
    [ "${gerar:0:1}" = "S" ] || [ "${gerar:0:1}" = "s" ] || { echo "NFP off: no file server started"; exit 0; }
    [ -z "$(chave NFP 'SERVIDOR FTP')" ] || { echo "config.ini names a file server: demo not started"; exit 0; }
    umask 077
    mkdir -p "$RUN" && chmod 700 "$RUN"
    senha_ftp=$(openssl rand -hex 12); senha_bd=$(openssl rand -hex 12)
    porta_ftp=$(livre); porta_bd=$(livre)
    printf 'pdv\n%s\n' "$senha_ftp" > "$RUN/ftp.credenciais"
    chmod 600 "$RUN/ftp.credenciais"
    if [ ! -f "$RUN/ftp-cert.pem" ]; then
      openssl req -x509 -newkey rsa:2048 -nodes -days 365 -subj /CN=127.0.0.1 \
        -addext subjectAltName=IP:127.0.0.1 -keyout "$RUN/ftp-chave.pem" -out "$RUN/ftp-cert.pem" \
        > /dev/null 2>&1
    fi
    /usr/bin/python3 tools/ftp-server/server.py --port "$porta_ftp" --credenciais "$RUN/ftp.credenciais" \
      --tls "$RUN/ftp-cert.pem" "$RUN/ftp-chave.pem" --home "$RUN/ftp" > "$RUN/ftp.out" 2> "$RUN/ftp.log" &
    echo $! > "$RUN/ftp.pid"
    if [ ! -d "$RUN/mariadb/mysql" ]; then
      mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$RUN/mariadb" \
        --auth-root-authentication-method=socket --auth-root-socket-user="$(id -un)" --skip-test-db \
        > "$RUN/mariadb-install.log" 2>&1
    fi
    /usr/sbin/mariadbd --no-defaults --user="$(id -un)" --datadir="$RUN/mariadb" --socket="$RUN/mysqld.sock" \
      --port="$porta_bd" --bind-address=127.0.0.1 --pid-file="$RUN/mariadb.pid" --skip-log-bin \
      --innodb-buffer-pool-size=16M --log-error="$RUN/mariadb.err" > /dev/null 2>&1 &
    echo $! > "$RUN/mariadbd.pid"
    for _ in $(seq 100); do [ -S "$RUN/mysqld.sock" ] && break; sleep 0.1; done
    # As the system user on the private socket: no password, none needed, none in ps.
    mariadb --no-defaults -u"$(id -un)" --socket="$RUN/mysqld.sock" <<SQL
CREATE DATABASE IF NOT EXISTS retaguarda DEFAULT CHARSET utf8mb4;
CREATE USER IF NOT EXISTS 'pdv'@'127.0.0.1';
ALTER USER 'pdv'@'127.0.0.1' IDENTIFIED BY '$senha_bd';
GRANT SELECT,INSERT,UPDATE,DELETE ON retaguarda.* TO 'pdv'@'127.0.0.1';
SQL
    mariadb --no-defaults -u"$(id -un)" --socket="$RUN/mysqld.sock" retaguarda < tools/remotedb/cdarq000.sql
    # The keys go right under [NFP]; the commented examples below them stay as they are.
    tmp=$(mktemp)
    awk -v b="SERVIDOR FTP=127.0.0.1\nPORTA FTP=$porta_ftp\nUSUARIO FTP=pdv\nSENHA FTP=$senha_ftp\nFTPS=S\nCA FTP=$RUN/ftp-cert.pem\nSERVIDOR BD=127.0.0.1\nPORTA BD=$porta_bd\nBANCO=retaguarda\nUSUARIO BD=pdv\nSENHA BD=$senha_bd" \
      '{print} toupper($0) ~ /^\[NFP\]/ {print b}' "$INI" > "$tmp"
    cat "$tmp" > "$INI" && rm -f "$tmp"
    chmod 600 "$INI"
    echo "demo file server on 127.0.0.1:$porta_ftp, database on 127.0.0.1:$porta_bd (files in $RUN/ftp)"
    ;;
  stop)
    for p in "$RUN/ftp.pid" "$RUN/mariadbd.pid"; do
      if vivo "$p"; then kill "$(cat "$p")"; fi
      rm -f "$p"
    done
    echo "stopped"
    ;;
  status)
    vivo "$RUN/ftp.pid" && vivo "$RUN/mariadbd.pid" && echo running || { echo "not running"; exit 1; }
    ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
