#!/usr/bin/env bash
# Records the two voices of the spoken price check: one WAV per word into
# <root>/dat/VOZ/VOZ1 (male) and <root>/dat/VOZ/VOZ2 (female), with espeak-ng.
# The words come from the terminal itself (tools/fala-palavras), so the folders
# hold exactly the files it may play.
#
#   scripts/gera-vozes.sh [--se-faltar] [root]
#
# root defaults to $TAVRI_PDV_ROOT, else ~/tavri/pdv. --se-faltar records only
# when a word file is missing (for the installation and the first start).
# The word lister is $FALA_PALAVRAS, else the one of the build folder
# (${BUILD_DIR:-build}), else the one beside this script (the Debian package puts
# both in /usr/lib/zorbal-pdv), else fala-palavras on the PATH or in <root>/bin.
# Each folder is recorded aside and then put in place, so the terminal never
# sees a half-recorded voice.
set -euo pipefail

se_faltar=0
if [ "${1:-}" = "--se-faltar" ]; then
  se_faltar=1
  shift
fi
raiz=${1:-${TAVRI_PDV_ROOT:-$HOME/tavri/pdv}}
aqui=$(cd "$(dirname "$0")/.." && pwd)

lister=${FALA_PALAVRAS:-}
if [ -z "$lister" ]; then
  for c in "$aqui/${BUILD_DIR:-build}/tools/fala-palavras/fala-palavras" "$(dirname "$0")/fala-palavras" \
           "$(command -v fala-palavras || true)" "$raiz/bin/fala-palavras"; do
    if [ -n "$c" ] && [ -x "$c" ]; then lister=$c; break; fi
  done
fi
if [ -z "$lister" ] || [ ! -x "$lister" ]; then
  echo "gera-vozes: fala-palavras not found (build it, or set FALA_PALAVRAS)" >&2
  exit 1
fi
if ! command -v espeak-ng >/dev/null; then
  echo "gera-vozes: espeak-ng is not installed" >&2
  exit 1
fi

mapfile -t palavras < <("$lister")
if [ ${#palavras[@]} -eq 0 ]; then
  echo "gera-vozes: $lister listed no words" >&2
  exit 1
fi

# What espeak-ng is given for a word whose spelling it would read otherwise:
# the conjunction "e" alone is read as the letter ("é"), spoken it is "i".
pronuncia() {
  case "$1" in
    e) printf 'i' ;;
    *) printf '%s' "$1" ;;
  esac
}

completa() {
  local pasta=$1 w
  [ -d "$pasta" ] || return 1
  for w in "${palavras[@]}"; do
    [ -s "$pasta/$w.wav" ] || return 1
  done
}

grava() {
  local nome=$1 voz=$2
  local destino="$raiz/dat/VOZ/$nome"
  if [ $se_faltar -eq 1 ] && completa "$destino"; then
    return 0
  fi
  mkdir -p "$raiz/dat/VOZ"
  local tmp
  tmp=$(mktemp -d "$raiz/dat/VOZ/.$nome.XXXXXX")
  local w
  for w in "${palavras[@]}"; do
    espeak-ng -v "$voz" -s 150 -w "$tmp/$w.wav" -- "$(pronuncia "$w")"
  done
  chmod 755 "$tmp"
  rm -rf "$destino"
  mv "$tmp" "$destino"
  echo "gera-vozes: $destino (${#palavras[@]} words, voice $voz)"
}

grava VOZ1 pt-br
grava VOZ2 pt-br+f3
