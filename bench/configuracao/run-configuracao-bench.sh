#!/usr/bin/env bash
# The configuration window on the demo database (what ./run.sh creates), offscreen: the first
# click on Configuração on a fresh database until the window is usable, a later click, and OK
# after Marcar Todas. Each run on a fresh copy; medians of RUNS (3) runs.
# Environment: RUNS, BUILD_DIR (<repo>/build).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
RUNS=${RUNS:-3}
cmake --build "$BUILD" --target quorvel-schema quorvel-integ-cli bench-configuracao-window >/dev/null
WORK=$(mktemp -d /tmp/configuracao-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/schema/quorvel-schema" "$WORK/demo.fdb" >/dev/null
mkdir -p "$WORK/run"
"$BUILD/src/cli/quorvel-integ-cli" --dir "$WORK/run" caminho set --database "$WORK/run/loja-demo.fdb" \
    --user SYSDBA --password masterkey >/dev/null

keys=(first_progress_ms first_open_ms later_progress_ms later_open_ms ok_all_ms ok_tables ok_longest_gap_ms ok_cpu_ms)
declare -A all
for ((i = 1; i <= RUNS; ++i)); do
    echo "== run $i of $RUNS" >&2
    cp "$WORK/demo.fdb" "$WORK/run/loja-demo.fdb"
    QT_QPA_PLATFORM=offscreen QUORVEL_DIR="$WORK/run" "$BUILD/bench/configuracao/bench-configuracao-window" \
        >"$WORK/out.txt"
    for k in "${keys[@]}"; do all[$k]+="$(awk -v k="$k" '$1 == k {print $2}' "$WORK/out.txt") "; done
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
for k in "${keys[@]}"; do
    # shellcheck disable=SC2086
    printf '%s\t%s\t(runs: %s)\n' "$k" "$(median ${all[$k]})" "${all[$k]% }"
done
