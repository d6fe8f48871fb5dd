#!/usr/bin/env bash
# Capture benchmarks, printed as a table and saved to bench/RESULTS-capture.md.
#
#  (a) `capture --all` on the full shop schema against isql-fb running the very statements
#      `capture --all --script` prints, with the same transaction boundaries.
#  (b) ROWS inserts into BENCH_ITENS with and without its capture triggers.
#
# Every timed run works on a fresh copy of a prepared database; the median of RUNS runs is
# reported. Environment: RUNS (3), ROWS (100000), BUILD_DIR (<repo>/build), KEEP=1 keeps the
# work folder, RESULTS (bench/RESULTS-capture.md; empty to skip writing it).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
RUNS=${RUNS:-3}
ROWS=${ROWS:-100000}
RESULTS=${RESULTS-$ROOT/bench/RESULTS-capture.md}
CLI=$BUILD/src/cli/quorvel-integ-cli
SCHEMA=$BUILD/schema/quorvel-schema
INSERTS=$BUILD/bench/bench-capture-inserts
ISQL=${ISQL:-isql-fb}

command -v "$ISQL" >/dev/null || { echo "isql-fb not found (Debian package firebird3.0-utils)" >&2; exit 1; }
ninja -C "$BUILD" -j2 quorvel-schema quorvel-integ-cli bench-capture-inserts >&2

WORK=$(mktemp -d /tmp/capture-bench.XXXXXX)
if [[ "${KEEP:-0}" == 1 ]]; then echo "work folder: $WORK" >&2; else trap 'rm -rf "$WORK"' EXIT; fi

say() { echo "== $*" >&2; }

# Wall, user and system seconds of one command, its output discarded: "real user sys".
timed() {
    local TIMEFORMAT='%R %U %S' t
    { t=$( { time "$@" >/dev/null 2>"$WORK/last.err"; } 2>&1 ); } || {
        echo "failed: $*" >&2; cat "$WORK/last.err" >&2; exit 1; }
    echo "$t"
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }

# A program folder whose caminho.ini names FOLDER/shop.fdb.
folder() {
    mkdir -p "$1"
    "$CLI" --dir "$1" caminho set --database "$1/shop.fdb" --user SYSDBA --password masterkey >/dev/null
}

# ---- databases --------------------------------------------------------------------------
say "building the shop database"
"$SCHEMA" --replace "$WORK/base.fdb" >/dev/null

# (a) Both sides start where `capture --none` leaves a database: change log, procedure and
# feature catalogue in place (and seeded), no capture trigger, so neither side pays for
# creating them. The script is taken once, from its own copy.
folder "$WORK/prep-a"
cp "$WORK/base.fdb" "$WORK/prep-a/shop.fdb"
"$CLI" --dir "$WORK/prep-a" capture --none
folder "$WORK/script"
cp "$WORK/prep-a/shop.fdb" "$WORK/script/shop.fdb"
"$CLI" --dir "$WORK/script" capture --all --script >"$WORK/capture.txt"

# The same statements for isql, with the command's transaction boundaries: a table's three
# triggers in one transaction, every other statement in one of its own. AUTODDL ON would
# commit each trigger alone (three commits a table instead of one) and leave the DML
# uncommitted, so it is off and the COMMITs are explicit. Same character set and dialect as
# the command's connection.
awk '
    BEGIN { print "SET SQL DIALECT 1;"; print "SET AUTODDL OFF;"; print "SET TERM ^ ;" }
    $0 == "^" {
        print "^"
        if (first !~ /^CREATE TRIGGER [A-Za-z0-9_$]+_(INC|ALT) /) print "COMMIT^"
        first = ""; next
    }
    { if (first == "") first = $0; print }
    END { print "SET TERM ; ^" }
' "$WORK/capture.txt" >"$WORK/capture-isql.sql"
STATEMENTS=$(grep -c '^\^$' "$WORK/capture.txt")
TRIGGERS=$(grep -c '^CREATE TRIGGER ' "$WORK/capture.txt" || true)
COMMITS=$(grep -c '^COMMIT^$' "$WORK/capture-isql.sql")

# (b) The bench table is created before any capture, so the command offers it.
cp "$WORK/base.fdb" "$WORK/base-b.fdb"
printf 'CREATE TABLE BENCH_ITENS (ID INTEGER NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(40), VALOR NUMERIC(15,2));\nCOMMIT;\n' \
    >"$WORK/bench-table.sql"
"$ISQL" -q -bail -u SYSDBA -ch WIN1252 -i "$WORK/bench-table.sql" "$WORK/base-b.fdb"
folder "$WORK/prep-b"
cp "$WORK/base-b.fdb" "$WORK/prep-b/shop.fdb"
"$CLI" --dir "$WORK/prep-b" capture --none
cp "$WORK/prep-b/shop.fdb" "$WORK/plain.fdb"
"$CLI" --dir "$WORK/prep-b" capture --tables BENCH_ITENS
grep -qx $'BENCH_ITENS\tS' <("$CLI" --dir "$WORK/prep-b" tables) || { echo "BENCH_ITENS was not captured" >&2; exit 1; }
cp "$WORK/prep-b/shop.fdb" "$WORK/captured.fdb"

# ---- (a) --------------------------------------------------------------------------------
folder "$WORK/ours"
folder "$WORK/isql"
declare -a A_OURS A_ISQL A_OURS_CPU A_ISQL_CPU
# Transactions a run used, from the header's next-transaction counter (untimed; "?" without fbstat).
next_tx() { fbstat -h "$1" 2>/dev/null | awk '/Next transaction/ {print $3}'; }
tx_used() { [[ -n "$1" && -n "$2" ]] && echo $(($2 - $1)) || echo "?"; }
run_ours() {
    cp "$WORK/prep-a/shop.fdb" "$WORK/ours/shop.fdb"; sync
    local before; before=$(next_tx "$WORK/ours/shop.fdb")
    read -r r u s < <(timed "$CLI" --dir "$WORK/ours" capture --all)
    A_OURS+=("$r"); A_OURS_CPU+=("$(awk -v u="$u" -v s="$s" 'BEGIN {print u+s}')")
    TX_OURS=$(tx_used "$before" "$(next_tx "$WORK/ours/shop.fdb")")
}
run_isql() {
    cp "$WORK/prep-a/shop.fdb" "$WORK/isql/shop.fdb"; sync
    local before; before=$(next_tx "$WORK/isql/shop.fdb")
    read -r r u s < <(timed "$ISQL" -q -bail -u SYSDBA -ch WIN1252 -i "$WORK/capture-isql.sql" "$WORK/isql/shop.fdb")
    A_ISQL+=("$r"); A_ISQL_CPU+=("$(awk -v u="$u" -v s="$s" 'BEGIN {print u+s}')")
    TX_ISQL=$(tx_used "$before" "$(next_tx "$WORK/isql/shop.fdb")")
}
for ((i = 1; i <= RUNS; i++)); do
    say "(a) run $i of $RUNS"
    # Alternating the order spreads the drift of a shared machine over both sides.
    if ((i % 2)); then run_ours; run_isql; else run_isql; run_ours; fi
    # Both sides must end with the same triggers.
    "$CLI" --dir "$WORK/ours" tables >"$WORK/tables-ours.txt"
    "$CLI" --dir "$WORK/isql" tables >"$WORK/tables-isql.txt"
    cmp -s "$WORK/tables-ours.txt" "$WORK/tables-isql.txt" || { echo "(a) the two databases ended with different triggers" >&2; exit 1; }
done
CAPTURED=$(grep -c $'\tS$' "$WORK/tables-ours.txt" || true)

# ---- (b) --------------------------------------------------------------------------------
declare -a B_PLAIN B_CAPT
run_inserts() {  # $1 source database, $2 name of the result array, $3 expected change-log rows
    cp "$1" "$WORK/inserts.fdb"; sync
    local out secs rows logged
    out=$("$INSERTS" --database "$WORK/inserts.fdb" --rows "$ROWS")
    read -r secs rows logged <<<"$out"
    [[ "$rows" == "$ROWS" && "$logged" == "$3" ]] || { echo "(b) unexpected counts: $out" >&2; exit 1; }
    eval "$2+=(\"$secs\")"
}
for ((i = 1; i <= RUNS; i++)); do
    say "(b) run $i of $RUNS"
    if ((i % 2)); then run_inserts "$WORK/plain.fdb" B_PLAIN 0; run_inserts "$WORK/captured.fdb" B_CAPT "$ROWS"
    else run_inserts "$WORK/captured.fdb" B_CAPT "$ROWS"; run_inserts "$WORK/plain.fdb" B_PLAIN 0; fi
done

# ---- report -----------------------------------------------------------------------------
MO=$(median "${A_OURS[@]}"); MI=$(median "${A_ISQL[@]}")
MOC=$(median "${A_OURS_CPU[@]}"); MIC=$(median "${A_ISQL_CPU[@]}")
BP=$(median "${B_PLAIN[@]}"); BC=$(median "${B_CAPT[@]}")
RA=$(ratio "$MO" "$MI"); RAC=$(ratio "$MOC" "$MIC"); RB=$(ratio "$BC" "$BP")
VERDICT=$(awk -v r="$RA" 'BEGIN {print (r <= 1.5) ? "within the goal of 1.5" : "ABOVE the goal of 1.5"}')
CPU=$(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)
FBV=$("$ISQL" -z 2>&1 </dev/null | head -1 || true)
REV=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo "?")
git -C "$ROOT" diff --quiet HEAD 2>/dev/null || REV="$REV + uncommitted changes"

report() {
    cat <<EOF
# Capture benchmarks

- Command: \`bench/run-capture-bench.sh\` (RUNS=$RUNS, ROWS=$ROWS)
- Date: $(date '+%Y-%m-%d %H:%M %Z')
- Machine: 2 cores shared with other work ($(nproc) visible, $CPU); embedded engine ($FBV)
- Source: $REV
- Times are wall seconds, median of $RUNS runs, each run on a fresh copy; single values in brackets.

## (a) \`capture --all\` against isql running the same statements

Both databases: a fresh shop database after \`capture --none\` (change log, procedure and
feature catalogue exist and are seeded; no capture trigger). isql runs the $STATEMENTS statements
that \`capture --all --script\` prints ($TRIGGERS CREATE TRIGGER on $((TRIGGERS / 3)) tables), with
AUTODDL off and $COMMITS explicit COMMITs placed as the command commits: a table's three
triggers in one transaction, every other statement in its own. Both connect embedded, WIN1252,
dialect 1. Times include process start and attachment on both sides. The script holds the
null fills of FLAGINTEGRACAO unconditionally, which the command skips when there is nothing to
fill: isql may run up to 12 statements (and commits) more than the command.

| | wall (s) | user+sys CPU (s) |
|---|---|---|
| quorvel-integ-cli capture --all | $MO [${A_OURS[*]}] | $MOC |
| isql-fb, same statements | $MI [${A_ISQL[*]}] | $MIC |
| **ratio ours/isql** | **$RA** ($VERDICT) | $RAC |

Transactions used by one run (engine's counter): ours $TX_OURS, isql $TX_ISQL. After each run both databases list the same $CAPTURED captured tables.

## (b) Capture overhead on inserts

$ROWS inserts into \`BENCH_ITENS (ID INTEGER NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(40),
VALOR NUMERIC(15,2))\` by \`bench-capture-inserts\`: one embedded connection through src/db, one
prepared INSERT with parameters executed $ROWS times, all in ONE transaction committed at the
end (the commit is timed; attachment and counts are not). Same program, same way, on both
sides; the captured side's triggers write one MVINTEGGERAL row per insert (checked).

| | wall (s) |
|---|---|
| uncaptured | $BP [${B_PLAIN[*]}] |
| captured (T_INC/T_ALT/T_EXC) | $BC [${B_CAPT[*]}] |
| **ratio captured/uncaptured** | **$RB** |
EOF
}

echo
printf '%-44s %12s %8s\n' "benchmark" "median (s)" "ratio"
printf '%-44s %12s %8s\n' "(a) capture --all (ours)" "$MO" ""
printf '%-44s %12s %8s\n' "(a) isql-fb, same statements" "$MI" "$RA"
printf '%-44s %12s %8s\n' "(a)   user+sys CPU ours / isql" "$MOC/$MIC" "$RAC"
printf '%-44s %12s %8s\n' "(a)   transactions ours / isql" "$TX_OURS/$TX_ISQL" ""
printf '%-44s %12s %8s\n' "(b) $ROWS inserts, uncaptured" "$BP" ""
printf '%-44s %12s %8s\n' "(b) $ROWS inserts, captured" "$BC" "$RB"
echo "(a) ours/isql $RA: $VERDICT"
if [[ -n "$RESULTS" ]]; then report >"$RESULTS"; echo "results written to $RESULTS"; fi
