#!/usr/bin/env bash
# Makes a throw-away test PKI into a folder (never into the source tree):
#   ca.pem/ca.key            the test CA (issues the stand-in's and the terminal's certificates)
#   servidor.pem/.key        the stand-in's TLS certificate (127.0.0.1, localhost)
#   a1.p12                   an A1 certificate of the emitter (modern PKCS#12, AES)
#   a1-legado.p12            the same key in the old format (RC2-40, needs the legacy provider)
#   a1.pem/a1.key            the same, as PEM
#   estranho.p12             an A1 issued by another CA (refused by the stand-in)
#   outro-cnpj.pem/.key      an A1 from the test CA for another company (CNPJ 99888777000166)
# Usage: certs-teste.sh DIR [PASSWORD] [CNPJ]
set -euo pipefail
dir=$1
senha=${2:-1234}
cnpj=${3:-11222333000181}
mkdir -p "$dir"
cd "$dir"
[ -f a1-legado.p12 ] && [ -f outro-cnpj.pem ] && exit 0
ossl() { openssl "$@" 2>/dev/null; }
dias=3650
ossl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days $dias -subj "/C=BR/O=ZORBAL TESTE/CN=AC ZORBAL TESTE"
ossl req -newkey rsa:2048 -nodes -keyout servidor.key -out servidor.csr -subj "/C=BR/O=SEFAZ TESTE/CN=127.0.0.1"
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' > servidor.ext
ossl x509 -req -in servidor.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out servidor.pem -days $dias -extfile servidor.ext
ossl req -newkey rsa:2048 -nodes -keyout a1.key -out a1.csr -subj "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:$cnpj"
printf 'extendedKeyUsage=clientAuth,emailProtection\nkeyUsage=digitalSignature,nonRepudiation,keyEncipherment\n' > a1.ext
ossl x509 -req -in a1.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out a1.pem -days $dias -extfile a1.ext
ossl pkcs12 -export -inkey a1.key -in a1.pem -certfile ca.pem -out a1.p12 -passout "pass:$senha"
ossl pkcs12 -export -legacy -inkey a1.key -in a1.pem -certfile ca.pem -out a1-legado.p12 -passout "pass:$senha"
ossl req -newkey rsa:2048 -nodes -keyout outro-cnpj.key -out outro-cnpj.csr -subj "/C=BR/O=ICP-Brasil/CN=OUTRA EMPRESA SA:99888777000166"
printf 'extendedKeyUsage=clientAuth,emailProtection\nkeyUsage=digitalSignature,nonRepudiation,keyEncipherment\n' > a1.ext
ossl x509 -req -in outro-cnpj.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out outro-cnpj.pem -days $dias -extfile a1.ext
ossl req -x509 -newkey rsa:2048 -nodes -keyout estranho.key -out estranho.pem -days $dias -subj "/C=BR/O=OUTRA/CN=OUTRA:$cnpj"
ossl pkcs12 -export -inkey estranho.key -in estranho.pem -out estranho.p12 -passout "pass:$senha"
rm -f ./*.csr ./*.ext ca.srl
