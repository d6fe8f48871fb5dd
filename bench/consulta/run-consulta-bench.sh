#!/usr/bin/env bash
# Consultation of a large change log, printed as a table and saved to
# bench/consulta/RESULTS.md.
#
# A shop database whose MVINTEGGERAL holds ROWS rows (all synchronised during 2024) is searched
# with both dates blank and "Todos", the window's default search, which lists every row:
#   - isql-fb runs the window's statement with the dates as literals and writes every row to
#     /dev/null: the anchor, a full read;
#   - bench-consulta-window clicks Localizar in the window (offscreen) and scrolls the grid to
#     its last row, STRIDE screens per move, painting every move;
#   - quorvel-integ-cli log writes every row to /dev/null (our own full read, for reference).
# Every figure is the median of RUNS runs on the same database after one warm-up read.
# Environment: RUNS (3), ROWS (1000000), STRIDE (50), BUILD_DIR (<repo>/build), KEEP=1 keeps
# the work folder, RESULTS (bench/consulta/RESULTS.md; empty to skip writing it).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
RUNS=${RUNS:-3}
ROWS=${ROWS:-1000000}
STRIDE=${STRIDE:-50}
RESULTS=${RESULTS-$ROOT/bench/consulta/RESULTS.md}
CLI=$BUILD/src/cli/quorvel-integ-cli
SCHEMA=$BUILD/schema/quorvel-schema
WINDOW=$BUILD/bench/consulta/bench-consulta-window
ISQL=${ISQL:-isql-fb}

command -v "$ISQL" >/dev/null || { echo "isql-fb not found (Debian package firebird3.0-utils)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time not found (Debian package time)" >&2; exit 1; }
ninja -C "$BUILD" -j2 quorvel-schema quorvel-integ-cli bench-consulta-window >&2

WORK=$(mktemp -d /tmp/consulta-bench.XXXXXX)
if [[ "${KEEP:-0}" == 1 ]]; then echo "work folder: $WORK" >&2; else trap 'rm -rf "$WORK"' EXIT; fi
DB=$WORK/shop.fdb

say() { echo "== $*" >&2; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ISQL_CMD=("$ISQL" -q -user SYSDBA -ch WIN1252 "$DB")

# ---- database ---------------------------------------------------------------------------
say "building the shop database with $ROWS change-log rows"
"$SCHEMA" --replace "$DB" >/dev/null
"$CLI" --dir "$WORK" caminho set --database "$DB" --user SYSDBA --password masterkey >/dev/null
# The change log as the console creates it (no capture trigger).
"$CLI" --dir "$WORK" capture --none
cat >"$WORK/fill.sql" <<EOF
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= $ROWS) DO BEGIN
    INSERT INTO MVINTEGGERAL (ORDEM, ACAO, TABELA, CHAVE0, CHAVE1, DATASINC, DATAENVIO)
    VALUES (:I, SUBSTRING('IAE' FROM MOD(:I, 3) + 1 FOR 1),
            CASE MOD(:I, 4) WHEN 0 THEN 'PRODUTOS' WHEN 1 THEN 'DOCUREC' WHEN 2 THEN 'MOVIREC' ELSE 'CLIENTES' END,
            :I, CASE WHEN MOD(:I, 4) = 2 THEN MOD(:I, 97) + 1 END,
            DATEADD(MOD(:I, 525600) MINUTE TO CAST('01.01.2024' AS DATE)),
            DATEADD(MOD(:I, 525600) MINUTE TO CAST('01.01.2024' AS DATE)));
    I = I + 1;
  END
END^
SET TERM ; ^
COMMIT;
EOF
"${ISQL_CMD[@]}" -i "$WORK/fill.sql" 2>/dev/null
# The window's statement for blank dates and "Todos", dates written as literals.
echo "Select * From MvIntegGeral Where DataSinc BetWeen '01.01.1950' And '01.01.2999' Order By Ordem;" >"$WORK/query.sql"
[[ $("$CLI" --dir "$WORK" log | wc -l) -eq $ROWS ]] || { echo "the log does not list every row" >&2; exit 1; }

# ---- runs -------------------------------------------------------------------------------
# "wall_seconds peak_kb" of a command whose output goes to /dev/null.
timed() { /usr/bin/time -f '%e %M' -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/last.err" || {
    echo "failed: $*" >&2; cat "$WORK/last.err" >&2; exit 1; }; cat "$WORK/time.txt"; }

declare -a isql_s isql_kb cli_s cli_kb
declare -A win
keys=(first_screen_ms count_done_ms scroll_done_ms scroll_steps longest_busy_ms page_reads rss_before_kb
      rss_first_kb rss_count_kb rss_end_kb peak_kb rows)
say "warm-up read"
timed "${ISQL_CMD[@]}" -i "$WORK/query.sql" >/dev/null
for ((run = 1; run <= RUNS; ++run)); do
    say "run $run of $RUNS"
    read -r s kb < <(timed "${ISQL_CMD[@]}" -i "$WORK/query.sql"); isql_s+=("$s"); isql_kb+=("$kb")
    read -r s kb < <(timed "$CLI" --dir "$WORK" log); cli_s+=("$s"); cli_kb+=("$kb")
    "$WINDOW" --database "$DB" --stride-screens "$STRIDE" >"$WORK/window.txt" 2>"$WORK/window.err" || {
        cat "$WORK/window.err" >&2; exit 1; }
    for k in "${keys[@]}"; do win[$k]+="$(awk -v k="$k" '$1 == k {print $2}' "$WORK/window.txt") "; done
done

med() { median ${win[$1]}; }
ISQL_MS=$(awk -v s="$(median "${isql_s[@]}")" 'BEGIN {printf "%.0f", s * 1000}')
FIRST=$(med first_screen_ms)
PCT=$(awk -v a="$FIRST" -v b="$ISQL_MS" 'BEGIN {printf "%.2f", 100 * a / b}')
GROW_SCROLL=$(awk -v a="$(med rss_end_kb)" -v b="$(med rss_first_kb)" 'BEGIN {printf "%.1f", (a - b) / 1024}')
GROW_ALL=$(awk -v a="$(med peak_kb)" -v b="$(med rss_before_kb)" 'BEGIN {printf "%.1f", (a - b) / 1024}')
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

REPORT=$(cat <<EOF
# Consultation benchmark

- Command: \`bench/consulta/run-consulta-bench.sh\` (RUNS=$RUNS, ROWS=$ROWS, STRIDE=$STRIDE)
- Date: $(date -u '+%Y-%m-%d %H:%M UTC')
- Machine: $(nproc) cores shared with other work ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')); embedded engine ($("$ISQL" -z -q </dev/null 2>/dev/null | head -1))
- Source: $(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo '?') + uncommitted changes
- Data: MVINTEGGERAL with $ROWS rows, all synchronised during 2024; search with both dates blank
  and "Todos" (01/01/1950 to 01/01/2999), which lists every row. Medians of $RUNS runs after a
  warm-up read (the database file is in the OS cache).

## Time to the first screen against a full read

| | time |
|---|---|
| isql-fb, same statement, every row to /dev/null (anchor) | $ISQL_MS ms (runs: ${isql_s[*]} s) |
| window: Localizar clicked -> first screen of rows painted | **$FIRST ms** (runs: ${win[first_screen_ms]% }) |
| **first screen / isql full read** | **$PCT %** (goal: under 10 %) |
| window: every row counted (grid scrollbar complete) | $(med count_done_ms) ms |
| window: scrolled to the last row, $STRIDE screens a move, every move painted ($(med scroll_steps) moves) | $(med scroll_done_ms) ms |
| longest the window's event loop was away meanwhile | $(med longest_busy_ms) ms |
| quorvel-integ-cli log, every row to /dev/null (our full read, for reference) | $(awk -v s="$(median "${cli_s[@]}")" 'BEGIN {printf "%.0f", s * 1000}') ms |

## Memory of the window's process (resident set, from /proc/self/status)

| | MB |
|---|---|
| window shown, before Localizar | $(mb "$(med rss_before_kb)") |
| first screen painted | $(mb "$(med rss_first_kb)") |
| every row counted | $(mb "$(med rss_count_kb)") |
| scrolled to the last row | $(mb "$(med rss_end_kb)") |
| **growth from the first screen to the last row** (count and scroll) | **$GROW_SCROLL** (goal: under 50) |
| peak (VmHWM) minus before Localizar | $GROW_ALL |
| pages of 256 rows read for the grid | $(med page_reads) |
| isql-fb peak, for reference | $(mb "$(median "${isql_kb[@]}")") |
| quorvel-integ-cli log peak, for reference | $(mb "$(median "${cli_kb[@]}")") |

The grid keeps the first key of each page (8 bytes a page) and at most 64 pages of rows. The
growth comes while the rows are counted: the embedded engine's page cache (2048 pages of 8 KB)
fills as the log is read, and Qt keeps a few bytes of geometry per row of a table view.
Scrolling itself adds little once the count is done.
EOF
)
echo "$REPORT"
if [[ -n "$RESULTS" ]]; then echo "$REPORT" >"$RESULTS"; say "written to $RESULTS"; fi
