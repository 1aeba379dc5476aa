#!/usr/bin/env bash
# The Debian package as an installer gets it: extracted with dpkg-deb into a temporary
# folder (no root, no apt), its files where the installation guide says they are, and
# the packaged program started from there on a new installation root, offscreen.
#
#   testa-pacote.sh BUILD_DIR VERSION [PACKAGE.deb]
#
# Without a package, one is made from BUILD_DIR by cpack into the temporary folder
# (about 15 s; the build tree itself is left as it is). BUILD_DIR must be built.
set -euo pipefail
build=$(cd "$1" && pwd)
versao=$2
deb=${3:-}
[ -z "$deb" ] || deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zorbal-pacote.XXXXXX")
pid=""
limpa() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap limpa EXIT
falha() { echo "FALHA: $*" >&2; exit 1; }

if [ -z "$deb" ]; then
  [ -x "$build/app/zorbal-pdv" ] || falha "$build/app/zorbal-pdv is not built"
  cpack --config "$build/CPackConfig.cmake" -B "$tmp/cpack" >"$tmp/cpack.log" 2>&1 || {
    cat "$tmp/cpack.log" >&2
    falha "cpack could not make the package"
  }
  deb=$(ls "$tmp"/cpack/zorbal-pdv_"$versao"_*.deb 2>/dev/null | head -n1 || true)
  [ -n "$deb" ] || { cat "$tmp/cpack.log" >&2; falha "cpack made no zorbal-pdv_${versao}_*.deb"; }
fi
[ -f "$deb" ] || falha "no package $deb"

echo "pacote: $deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb --info "$deb" >"$tmp/info"
grep -q "^ Package: zorbal-pdv$" "$tmp/info" || falha "control without Package: zorbal-pdv"
grep -q "^ Version: $versao$" "$tmp/info" || falha "control without Version: $versao"
# Dependencies computed from the shared libraries, not only the hand-written ones.
depende=$(sed -n 's/^ Depends: //p' "$tmp/info")
for lib in libc6 libqt6widgets6 libsqlite3-0 qt6-qpa-plugins; do
  [[ ",$depende," == *"$lib"* ]] || falha "Depends lacks $lib: $depende"
done

pkg="$tmp/pkg"
dpkg-deb -x "$deb" "$pkg"
for f in usr/bin/zorbal-pdv usr/bin/escpos-view usr/bin/scale-read usr/bin/pdv-venda \
         usr/lib/zorbal-pdv/sessao-quiosque usr/lib/zorbal-pdv/gera-vozes.sh usr/lib/zorbal-pdv/fala-palavras \
         usr/lib/zorbal-pdv/scale-emulator usr/lib/zorbal-pdv/sat/libsat.so usr/lib/zorbal-pdv/sat/PZRBSAT.pack \
         usr/lib/zorbal-pdv/backoffice-server/server.py usr/lib/zorbal-pdv/sefaz-server/server.py \
         usr/lib/zorbal-pdv/tef-simulator/simulador.py usr/lib/zorbal-pdv/TavTrfPDV \
         usr/lib/zorbal-pdv/backoffice-server/transferencia.py \
         usr/share/zorbal-pdv/config.ini usr/share/zorbal-pdv/schemas/PL_009_V4/nfe_v4.00.xsd \
         usr/share/zorbal-pdv/PZORBPDV.rcc usr/share/zorbal-pdv/PZORBAL.rcc usr/share/zorbal-pdv/ZEVEZUR.rcc \
         usr/share/applications/zorbal-pdv.desktop usr/share/xsessions/zorbal-pdv-quiosque.desktop \
         usr/share/icons/hicolor/scalable/apps/zorbal-pdv.svg usr/share/doc/zorbal-pdv/instalacao.md; do
    [ -e "$pkg/$f" ] || falha "missing in the package: /$f"
done
for f in usr/bin/zorbal-pdv usr/bin/escpos-view usr/bin/scale-read usr/bin/pdv-venda usr/lib/zorbal-pdv/sessao-quiosque \
         usr/lib/zorbal-pdv/gera-vozes.sh usr/lib/zorbal-pdv/TavTrfPDV; do
  [ -x "$pkg/$f" ] || falha "not executable: /$f"
done
# Nothing of the build tree leaks into the programs (RUNPATH) or the package (build paths).
if readelf -d "$pkg/usr/bin/zorbal-pdv" | grep -Eq 'R(UN)?PATH'; then falha "zorbal-pdv carries an RPATH"; fi
grep -q "^Exec=/usr/lib/zorbal-pdv/sessao-quiosque$" "$pkg/usr/share/xsessions/zorbal-pdv-quiosque.desktop" ||
  falha "the kiosk session does not start the kiosk script"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$pkg/usr/share/applications/zorbal-pdv.desktop"
fi

# The kiosk session restarts the terminal after a crash, a kill or a failed start, and
# ends with a normal close; a stand-in terminal counts its runs.
conta="$tmp/execucoes"
cat >"$tmp/terminal-falso" <<FALSO
#!/bin/sh
n=\$(( \$(cat "$conta" 2>/dev/null || echo 0) + 1 ))
echo \$n >"$conta"
case \$n in
  1) exit 1 ;;
  2) kill -KILL \$\$ ;;
  3) exit 134 ;;
  *) exit 0 ;;
esac
FALSO
chmod +x "$tmp/terminal-falso"
HOME="$tmp/casa" TAVRI_PDV_ROOT="$tmp/raiz-quiosque" ZORBAL_PDV_EXE="$tmp/terminal-falso" ZORBAL_QUIOSQUE_PAUSA=0 \
  DISPLAY= timeout 30 "$pkg/usr/lib/zorbal-pdv/sessao-quiosque" || falha "the kiosk session ended with status $?"
[ "$(cat "$conta")" = 4 ] || falha "the kiosk session ran the terminal $(cat "$conta") times, not 4"
[ "$(grep -c reiniciando "$tmp/raiz-quiosque/log/sessao-quiosque.log")" = 3 ] || falha "three restarts not logged"
echo 0 >"$conta"
printf '#!/bin/sh\nexit 2\n' >"$tmp/terminal-falso"
HOME="$tmp/casa" TAVRI_PDV_ROOT="$tmp/raiz-quiosque" ZORBAL_PDV_EXE="$tmp/terminal-falso" ZORBAL_QUIOSQUE_PAUSA=0 \
  DISPLAY= timeout 30 "$pkg/usr/lib/zorbal-pdv/sessao-quiosque" && st=0 || st=$?
[ "$st" = 2 ] || falha "a wrong command line made the kiosk session end with $st, not 2 (or loop)"

exe="$pkg/usr/bin/zorbal-pdv"
# No display at all: --version answers before Qt starts.
v=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" --version) || falha "--version failed"
[ "$v" = "zorbal-pdv (ZORBAL PDV) $versao" ] || falha "--version answered '$v'"

# A new root with the packaged config.ini, its back office pointed at a loopback port
# where nothing listens (never at whatever serves the default port on this machine).
raiz="$tmp/raiz"
mkdir -p "$raiz/dat"
porta=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
sed -e 's/^;PRIMARIO=LocalHost$/PRIMARIO=127.0.0.1/' -e "s/^;PORTA=55407\$/PORTA=$porta/" \
    "$pkg/usr/share/zorbal-pdv/config.ini" >"$raiz/dat/config.ini"
grep -q "^PORTA=$porta$" "$raiz/dat/config.ini" || falha "the packaged config.ini has no [SERVER] PORTA line to set"

TAVRI_PDV_ROOT="$raiz" QT_QPA_PLATFORM=offscreen ZORBAL_PDV_SAIR_AO_ABRIR=1 "$exe" >"$tmp/saida" 2>&1 &
pid=$!
status=""
for _ in $(seq 1 600); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    pid=""
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || { cat "$tmp/saida" >&2; falha "the packaged terminal did not open and close within 60 s"; }
[ "$status" = 0 ] || { cat "$tmp/saida" >&2; cat "$raiz/log/pdv.log" >&2 2>/dev/null || true; falha "the packaged terminal ended with status $status"; }
for f in dat/tavri.dat dat/tavri.ite dat/cabec.dat dat/SCHEMAS log/pdv.log; do
  [ -e "$raiz/$f" ] || falha "the packaged terminal did not make $f in its new root"
done
grep -q "Terminal aberto" "$raiz/log/pdv.log" || falha "no 'Terminal aberto' in log/pdv.log"
# The transfer program its clock starts: the one of the package, linked into the new root.
[ "$(readlink -f "$raiz/bin/TavTrfPDV")" = "$(readlink -f "$pkg/usr/lib/zorbal-pdv/TavTrfPDV")" ] ||
  falha "the packaged terminal did not link bin/TavTrfPDV to the packaged transfer program"
cmp -s "$raiz/dat/config.ini" <(sed -e 's/^;PRIMARIO=LocalHost$/PRIMARIO=127.0.0.1/' -e "s/^;PORTA=55407\$/PORTA=$porta/" "$pkg/usr/share/zorbal-pdv/config.ini") ||
  falha "the terminal rewrote the installer's config.ini"
echo "ok: extracted, --version, started offscreen on a new root"
