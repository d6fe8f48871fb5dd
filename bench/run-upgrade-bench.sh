#!/usr/bin/env bash
# The structure upgrade on an up-to-date full database, beside isql reading once the catalogue
# tables the upgrade consults (the floor). Prints wall times and the ratio.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
RUNS="${RUNS:-5}"
cmake --build "$BUILD" --target quorvel-schema bench-upgrade >/dev/null
. "$ROOT/bench/common.sh"
"$BUILD/schema/quorvel-schema" "$WORK/shop.fdb"

OURS="$("$BUILD/bench/bench-upgrade" "$WORK/shop.fdb" "$RUNS")"
echo "$OURS"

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
median=$(time_runs floor_once | median)
echo -e "isql_floor_ms_median\t$median"
ours=$(echo "$OURS" | awk -F'\t' '/upgrade_ms_median/ {print $2}')
echo -e "ratio_ours_to_floor\t$(awk -v a="$ours" -v b="$median" 'BEGIN { printf "%.2f", a / b }')"
