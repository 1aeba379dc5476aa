#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 in a folder of their own (build-fuzz, or
# FUZZ_DIR) and runs each for the given time on a scratch copy of its corpus, printing per
# target the executions, the coverage and whether anything was found. What a run finds
# (crash-*, timeout-*, leak-*, oom-*) is kept in <FUZZ_DIR>/achados/<target>/.
#
#   bash tests/fuzz/corre.sh [seconds per target, default 60] [target...]
#   SO_COMPILA=1 bash tests/fuzz/corre.sh      configures and builds, runs nothing (CI)
#
# Every target runs on one core (-workers=1); JOBS sets the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/../.."
RAIZ=$PWD
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
JOBS=${JOBS:-2}
SEGUNDOS=${1:-60}
shift || true
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

if [ ! -f "$FUZZ_DIR/build.ninja" ]; then
  cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DZORBAL_BUILD_FUZZ=ON -DZORBAL_BUILD_BENCH=OFF -DZORBAL_BUILD_GUI=OFF >/dev/null
fi
cmake --build "$FUZZ_DIR" -j "$JOBS" --target fuzz_todos
[ "${SO_COMPILA:-0}" = 1 ] && exit 0
FUZZ_DIR=$(realpath "$FUZZ_DIR")

# target -> its corpus in the tree
declare -A CORPUS=(
  [fuzz_cat52]=tests/fuzz/corpus_cat52
  [fuzz_sat_resposta]=tests/fuzz/corpus_sat_resposta
  [fuzz_intpos]=tests/fuzz/tef/corpus
  [fuzz_retaguarda]=tests/fuzz/corpus_retaguarda
  [fuzz_ini]=tests/fuzz/corpus_ini
  [fuzz_balanca]=tests/fuzz/corpus_balanca
  [fuzz_escpos]=tests/fuzz/corpus_escpos
  [fuzz_memoria_fiscal]=tests/fuzz/corpus_memoria_fiscal
  [fuzz_recibo]=tests/fuzz/corpus_recibo
  [fuzz_numeros_datas]=tests/fuzz/corpus_numeros_datas
)
ALVOS=("$@")
[ ${#ALVOS[@]} -eq 0 ] && ALVOS=(fuzz_retaguarda fuzz_ini fuzz_balanca fuzz_escpos fuzz_memoria_fiscal
                               fuzz_recibo fuzz_numeros_datas fuzz_cat52 fuzz_sat_resposta fuzz_intpos)

printf '%-22s %8s %12s %10s %8s %8s  %s\n' alvo segundos execucoes exec/s cov ft achados
falhou=0
for alvo in "${ALVOS[@]}"; do
  bin=$(find "$FUZZ_DIR" -type f -name "$alvo" -perm -u+x | head -n1)
  [ -n "$bin" ] || { echo "$alvo: não compilado" >&2; falhou=1; continue; }
  trabalho="$FUZZ_DIR/corridas/$alvo"
  achados="$FUZZ_DIR/achados/$alvo"
  rm -rf "$trabalho"
  mkdir -p "$trabalho/corpus" "$achados"
  cp -r "$RAIZ/${CORPUS[$alvo]}/." "$trabalho/corpus/"
  log="$trabalho/log.txt"
  set +e
  (cd "$trabalho" && "$bin" -max_total_time="$SEGUNDOS" -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix="$achados/" -print_final_stats=1 corpus >"$log" 2>&1)
  rc=$?
  set -e
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | head -n1 || true)
  ultima=$(grep -E '^#[0-9]+' "$log" | tail -n1)
  cov=$(echo "$ultima" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || echo "?")
  ft=$(echo "$ultima" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || echo "?")
  n=$(find "$achados" -type f | wc -l)
  [ "$rc" -ne 0 ] && falhou=1
  printf '%-22s %8s %12s %10s %8s %8s  %s\n' "$alvo" "$SEGUNDOS" "${execs:-0}" \
    "$(( ${execs:-0} / (SEGUNDOS > 0 ? SEGUNDOS : 1) ))" "$cov" "$ft" \
    "$([ "$rc" -eq 0 ] && echo "nada (rc 0)" || echo "rc $rc, $n arquivo(s) em $achados; veja $log")"
done
exit $falhou
