#!/usr/bin/env bash
# Makes a test certificate authority and the A1 certificates the tests sign with, with
# the openssl command, into the folder given (made at test time in the build tree; never
# checked in). Running it again on a complete folder does nothing.
#
#   gera-certs.sh <folder> [cnpj]
#
# What it leaves in <folder>:
#   ca.key ca.pem                  the test authority (also the TLS trust anchor of the SEFAZ stand-in)
#   a1-moderno.pfx                 A1, PKCS#12 with AES-256 (OpenSSL 3 default), valid 2020 to 2049 (fixed dates: tests run on their own clock)
#   a1-antigo.pfx                  the same kind of A1, old format (RC2-40/3DES: needs the legacy provider)
#   a1-vencido.pfx                 A1 that expired on 2021-01-01
#   a1-outro-cnpj.pfx              A1 of another company (CNPJ 11222333000181)
#   a1-*.pem / a1-*.key            each certificate and key in PEM, for command-line checks
#   servidor.pem servidor.key      TLS server certificate for 127.0.0.1 / localhost
#   series.txt                     "<file> <serial hex>" per A1
# Password of every PKCS#12: "zorbal" (ZORBAL_CERT_SENHA overrides).
set -euo pipefail
dest=${1:?pasta de destino}
cnpj=${2:-12345678000195}
senha=${ZORBAL_CERT_SENHA:-zorbal}
[ -f "$dest/series.txt" ] && exit 0

mkdir -p "$(dirname "$dest")"
tmp=$(mktemp -d "$(dirname "$dest")/.certs.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 \
  -subj "/C=BR/O=ZORBAL TESTES/CN=AC ZORBAL TESTES" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

mkdir -p ca.d/novos && : > ca.d/index.txt
cat > ca.cnf <<CNF
[ ca ]
default_ca = ac
[ ac ]
dir = $tmp/ca.d
database = \$dir/index.txt
serial = \$dir/serial
new_certs_dir = \$dir/novos
certificate = $tmp/ca.pem
private_key = $tmp/ca.key
default_md = sha256
policy = livre
unique_subject = no
copy_extensions = none
[ livre ]
countryName = optional
organizationName = optional
commonName = supplied
[ a1 ]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment
extendedKeyUsage = clientAuth, emailProtection
[ srv ]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
CNF

# emite <name> <serial hex> <CN> <start> <end> <extensions>
emite() {
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/C=BR/O=ZORBAL TESTES/CN=$3" 2>/dev/null
  echo "$2" > ca.d/serial
  openssl ca -batch -config ca.cnf -extensions "$6" -startdate "$4" -enddate "$5" -notext -preserveDN \
    -in "$1.csr" -out "$1.pem" >/dev/null 2>&1
}
inicio=20200101000000Z
fim=20491231235959Z
emite a1-moderno 5A0B01 "EMPRESA TESTE LTDA:$cnpj" "$inicio" "$fim" a1
emite a1-antigo 5A0B02 "EMPRESA TESTE LTDA:$cnpj" "$inicio" "$fim" a1
emite a1-vencido 5A0B03 "EMPRESA TESTE LTDA:$cnpj" 20150101000000Z 20210101000000Z a1
emite a1-outro-cnpj 5A0B04 "OUTRA EMPRESA SA:11222333000181" "$inicio" "$fim" a1
emite servidor 5A0B05 "localhost" "$inicio" "$fim" srv

for n in a1-moderno a1-vencido a1-outro-cnpj; do
  openssl pkcs12 -export -inkey "$n.key" -in "$n.pem" -certfile ca.pem -passout "pass:$senha" -out "$n.pfx"
done
openssl pkcs12 -export -legacy -inkey a1-antigo.key -in a1-antigo.pem -certfile ca.pem -passout "pass:$senha" \
  -out a1-antigo.pfx
{
  echo "a1-moderno.pfx 5A0B01"
  echo "a1-antigo.pfx 5A0B02"
  echo "a1-vencido.pfx 5A0B03"
  echo "a1-outro-cnpj.pfx 5A0B04"
} > series.txt
rm -rf ca.d ca.cnf ./*.csr

chmod 700 "$tmp"
# The folder appears complete or not at all; a concurrent run that lost the race keeps the winner's.
mv -T "$tmp" "$dest" 2>/dev/null || true
trap - EXIT
rm -rf "$tmp"
