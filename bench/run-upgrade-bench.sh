#!/usr/bin/env bash
# The structure upgrade on an up-to-date full database, beside isql reading once the catalogue
# tables the upgrade consults (the floor); then the same with ROWS rows in the change log
# (1000000 unless given), without and with CHANGES (100) applied marks and rows without a
# sending date per run. Prints wall times in ms and the ratios. RUNS (5) runs each, medians.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
RUNS="${RUNS:-5}"
ROWS="${ROWS:-1000000}"
CHANGES="${CHANGES:-100}"
cmake --build "$BUILD" --target quorvel-schema bench-upgrade >/dev/null
. "$ROOT/bench/common.sh"
"$BUILD/schema/quorvel-schema" "$WORK/shop.fdb" >/dev/null

cat > "$WORK/floor.sql" <<'SQL'
SELECT * FROM RDB$RELATION_FIELDS;
SELECT * FROM RDB$FIELDS;
SELECT * FROM RDB$INDICES;
SELECT * FROM RDB$RELATION_CONSTRAINTS;
SELECT * FROM RDB$INDEX_SEGMENTS;
SELECT * FROM RDB$TRIGGERS;
SELECT * FROM RDB$GENERATORS;
SELECT * FROM RDB$PROCEDURES;
SELECT * FROM FUNCIONALIDADEOFFLINE;
SELECT * FROM FUNCIONALIDADETABELAOFFLINE;
SQL
floor_once() { isql-fb -q -u SYSDBA -i "$WORK/floor.sql" "$WORK/shop.fdb"; }
# isql's CPU (user + system, ms) for the same read, median of RUNS.
floor_cpu() {
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -f '%U %S' -o "$WORK/cpu.txt" isql-fb -q -u SYSDBA -i "$WORK/floor.sql" "$WORK/shop.fdb" >/dev/null
    awk '{printf "%d\n", ($1 + $2) * 1000}' "$WORK/cpu.txt"
  done | median
}
ms_of() { awk -F'\t' -v k="$1" '$1 == k {print $2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== empty change log"
OURS="$("$BUILD/bench/bench-upgrade" "$WORK/shop.fdb" "$RUNS")"
echo "$OURS"
FLOOR=$(time_runs floor_once | median)
echo -e "isql_floor_ms_median\t$FLOOR"
EMPTY=$(echo "$OURS" | ms_of upgrade_ms_median)
echo -e "ratio_ours_to_floor\t$(ratio "$EMPTY" "$FLOOR")\t(goal: at most 1.5)"
FLOOR_CPU=$(floor_cpu)
EMPTY_CPU=$(echo "$OURS" | ms_of upgrade_cpu_ms_median)
echo -e "isql_floor_cpu_ms_median\t$FLOOR_CPU\t(process start and attachment included)"
echo -e "ratio_ours_to_floor_cpu\t$(ratio "$EMPTY_CPU" "$FLOOR_CPU")"

echo "== change log of $ROWS rows, all synchronised and sent"
cat > "$WORK/fill.sql" <<SQL
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= $ROWS) DO BEGIN
    INSERT INTO MVINTEGGERAL (ORDEM, ACAO, TABELA, CHAVE0, DATASINC, DATAENVIO)
    VALUES (:I, 'A', 'PRODUTOS', :I, DATEADD(MOD(:I, 525600) MINUTE TO CAST('01.01.2024' AS DATE)),
            DATEADD(MOD(:I, 525600) MINUTE TO CAST('01.01.2024' AS DATE)));
    I = I + 1;
  END
END^
SET TERM ; ^
COMMIT;
SQL
isql-fb -q -u SYSDBA -i "$WORK/fill.sql" "$WORK/shop.fdb"
# The first run of each (untimed) brings the database up to date, index of the fill included.
BIG="$("$BUILD/bench/bench-upgrade" "$WORK/shop.fdb" "$RUNS")"
echo "$BIG"
FLOOR_BIG=$(time_runs floor_once | median)
echo -e "isql_floor_ms_median\t$FLOOR_BIG"
LARGE=$(echo "$BIG" | ms_of upgrade_ms_median)
echo -e "ratio_ours_to_floor\t$(ratio "$LARGE" "$FLOOR_BIG")"
echo -e "ratio_large_log_to_empty_log\t$(ratio "$LARGE" "$EMPTY")\t(goal: at most 1.10)"
echo -e "ratio_large_log_to_empty_log_cpu\t$(ratio "$(echo "$BIG" | ms_of upgrade_cpu_ms_median)" "$EMPTY_CPU")"

echo "== the same log, $CHANGES rows marked as applied and $CHANGES without a sending date before each run"
WORKED="$("$BUILD/bench/bench-upgrade" "$WORK/shop.fdb" "$RUNS" "$CHANGES")"
echo "$WORKED"
echo -e "ratio_to_empty_log\t$(ratio "$(echo "$WORKED" | ms_of upgrade_ms_median)" "$EMPTY")"
