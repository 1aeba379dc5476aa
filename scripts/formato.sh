#!/usr/bin/env bash
# Checks (or, with --aplica, applies) the formatting .clang-format describes.
#   bash scripts/formato.sh                 check the C++ files changed since main
#   bash scripts/formato.sh --todos         check every C++ file of the tree
#   bash scripts/formato.sh --aplica [...]  rewrite the files instead of checking
# scripts/test.sh runs the check of every file before it builds anything.
set -euo pipefail
cd "$(dirname "$0")/.."
CF=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format)}
aplica=0
todos=0
for a in "$@"; do
  case "$a" in
    --aplica) aplica=1 ;;
    --todos) todos=1 ;;
    *) echo "uso: $0 [--todos] [--aplica]" >&2; exit 2 ;;
  esac
done
if [ "$todos" = 1 ]; then
  mapfile -t arqs < <(git ls-files '*.cpp' '*.h')
else
  base=$(git merge-base HEAD main 2>/dev/null || echo HEAD)
  mapfile -t arqs < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h')
fi
[ ${#arqs[@]} -eq 0 ] && { echo "nada a conferir"; exit 0; }
if [ "$aplica" = 1 ]; then
  "$CF" -i "${arqs[@]}"
  echo "formatados: ${#arqs[@]} arquivos"
else
  "$CF" --dry-run --Werror "${arqs[@]}"
  echo "formatação conferida: ${#arqs[@]} arquivos"
fi
