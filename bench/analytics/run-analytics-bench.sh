#!/usr/bin/env bash
# Usage analytics under window shows: the consultation window opened and closed COUNT times
# offscreen after a login on branch 01, with the reports off (no address: the floor), posting to
# a loopback server answering after 2 s, and posting to a port that accepts and never answers.
# Each mode runs RUNS times, the modes taking turns; the medians are printed. Environment: RUNS (3), COUNT (200),
# BUILD_DIR (<repo>/build).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
RUNS=${RUNS:-3}
COUNT=${COUNT:-200}
ninja -C "$BUILD" -j2 quorvel-schema quorvel-integ-cli bench-analytics-windows >&2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/schema/quorvel-schema" --replace "$WORK/shop.fdb" >/dev/null
"$BUILD/src/cli/quorvel-integ-cli" --dir "$WORK" extract >/dev/null
export QT_QPA_PLATFORM=offscreen QUORVEL_DIR="$WORK"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
declare -A per start max
# The modes take turns, run after run, so that a drift of the machine over the minutes the
# benchmark takes weighs on all three alike.
for run in $(seq "$RUNS"); do
  for mode in off delay silent; do
    "$BUILD/bench/analytics/bench-analytics-windows" --database "$WORK/shop.fdb" --dir "$WORK" --mode "$mode" \
      --count "$COUNT" > "$WORK/$mode.$run.txt"
  done
done
for mode in off delay silent; do
  per[$mode]=$(cat "$WORK"/$mode.*.txt | awk -F'\t' '$1=="per_window_ms"{print $2}' | median)
  start[$mode]=$(cat "$WORK"/$mode.*.txt | awk -F'\t' '$1=="start_avg_us"{print $2}' | median)
  max[$mode]=$(cat "$WORK"/$mode.*.txt | awk -F'\t' '$1=="start_max_us"{print $2}' | median)
done
# paired_ratio: the median of each run's ratio to the "off" run of the same turn, which a slow
# drift of the machine cancels out of.
paired() {
  for run in $(seq "$RUNS"); do
    awk -F'\t' '$1=="per_window_ms"{print $2}' "$WORK/$1.$run.txt" "$WORK/off.$run.txt" | paste -s | awk '{printf "%.4f\n", $1/$2}'
  done | median
}
printf 'mode\tper_window_ms\tratio_to_off\tpaired_ratio\tstart_avg_us\tstart_max_us\n'
for mode in off delay silent; do
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$mode" "${per[$mode]}" \
    "$(awk -v a="${per[$mode]}" -v b="${per[off]}" 'BEGIN{printf "%.3f", a/b}')" "$(paired "$mode")" \
    "${start[$mode]}" "${max[$mode]}"
done
