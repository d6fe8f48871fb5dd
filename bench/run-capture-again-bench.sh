#!/usr/bin/env bash
# A second `capture --all` with nothing changed, and `capture --check`, on a full database,
# beside isql reading once the catalogue tables they read (the floor). Each is a process of
# its own, attachment included, as isql is. Prints median wall times and the ratios.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
RUNS="${RUNS:-5}"
cmake --build "$BUILD" --target quorvel-schema quorvel-integ-cli >/dev/null
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QUORVEL_DIR="$WORK"
CLI="$BUILD/src/cli/quorvel-integ-cli"
"$BUILD/schema/quorvel-schema" "$WORK/shop.fdb" > /dev/null
"$CLI" caminho set --database "$WORK/shop.fdb" --user SYSDBA --password - <<< "" > /dev/null

ms() { local s e; s=$(date +%s%N); "$@" > /dev/null 2>&1 || true; e=$(date +%s%N); echo $(( (e - s) / 1000000 )); }
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }

echo -e "first_capture_all_ms\t$(ms "$CLI" capture --all)"
again=(); check=(); floor=()
cat > "$WORK/floor.sql" <<'SQL'
SET BLOB ALL;
SELECT * FROM RDB$RELATIONS;
SELECT * FROM RDB$RELATION_FIELDS;
SELECT * FROM RDB$FIELDS;
SELECT * FROM RDB$INDICES;
SELECT * FROM RDB$RELATION_CONSTRAINTS;
SELECT * FROM RDB$INDEX_SEGMENTS;
SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE,
       RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS;
SELECT * FROM RDB$GENERATORS;
SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES;
SELECT * FROM RDB$PROCEDURE_PARAMETERS;
SELECT * FROM FUNCIONALIDADEOFFLINE;
SELECT * FROM FUNCIONALIDADETABELAOFFLINE;
SELECT * FROM PARATLM;
SQL
for _ in $(seq "$RUNS"); do
  again+=("$(ms "$CLI" capture --all)")
  check+=("$(ms "$CLI" capture --check)")
  floor+=("$(ms isql-fb -q -u SYSDBA -i "$WORK/floor.sql" "$WORK/shop.fdb")")
done
statements=$("$CLI" capture --all --script | grep -c '^\^$' || true)
a=$(median "${again[@]}"); c=$(median "${check[@]}"); f=$(median "${floor[@]}")
echo -e "second_capture_all_ms_median\t$a"
echo -e "second_capture_all_statements\t$statements"
echo -e "capture_check_ms_median\t$c"
echo -e "isql_floor_ms_median\t$f"
echo -e "ratio_second_capture_to_floor\t$(awk -v a="$a" -v b="$f" 'BEGIN { printf "%.2f", a / b }')"
echo -e "ratio_check_to_floor\t$(awk -v a="$c" -v b="$f" 'BEGIN { printf "%.2f", a / b }')"
