#!/usr/bin/env bash
# Makes the SAT emulator's test key and self-signed certificate into the folder given
# (the build tree). Never kept in the source tree: every build makes its own.
#   gera-certificado.sh <folder>
set -euo pipefail
dir=${1:?folder}
mkdir -p "$dir"
if [ -s "$dir/emulador.key" ] && [ -s "$dir/emulador.crt" ]; then exit 0; fi
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
  -keyout "$dir/emulador.key.tmp" -out "$dir/emulador.crt.tmp" \
  -subj "/C=BR/ST=SP/O=SAT EMULADOR DE TESTES/CN=SAT EMULADOR 900004019" 2>/dev/null
mv "$dir/emulador.key.tmp" "$dir/emulador.key"
mv "$dir/emulador.crt.tmp" "$dir/emulador.crt"
