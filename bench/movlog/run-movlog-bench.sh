#!/usr/bin/env bash
# MovementExists for "NT2019001" on a MOVLOG of 1,000,000 rows through a Firebird server on
# loopback: the command `movlog exists` (a whole process: attach, one SELECT FIRST 1, print)
# against isql-fb attaching and running the same statement, the floor. Two layouts:
#   near-end: one matching row, 10 rows before the end of the table;
#   many:     the last 100,000 rows match (a reader that fetched every match would pay for them).
# MOVLOG has no index, as in the shops: both sides scan up to the first match. Prints medians.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
RUNS="${RUNS:-7}"
ROWS="${ROWS:-1000000}"
cmake --build "$BUILD" --target quorvel-schema quorvel-integ-cli bench-branches >/dev/null

. "$ROOT/bench/common.sh"

"$BUILD/schema/quorvel-schema" "$WORK/shop.fdb" >/dev/null
start_loopback_server
mkdir -p "$WORK/dir"
printf '%s\n' "$PASSWORD" | "$BUILD/bench/branches/bench-branches" --caminho "$WORK/dir" "$DB"

sql() { ISC_USER=SYSDBA ISC_PASSWORD="$PASSWORD" isql-fb -q "$DB"; }

# Fills MOVLOG with $ROWS rows; rows numbered from $1 on carry NT2019001 (up to $2).
fill() {
  sql <<SQL
DELETE FROM MOVLOG;
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE i INTEGER = 0;
BEGIN
  WHILE (i < $ROWS) DO
  BEGIN
    INSERT INTO MOVLOG (NOMETAB, CHAVE, ACAO, USUARIO, DATA, HORA, SISTEMA, OBSERVACAO)
    VALUES (IIF(:i >= $1 AND :i <= $2, 'NT2019001', 'PEDIDO' || MOD(:i, 50)), :i, 'Inclusao', 'OPERADOR',
            CURRENT_TIMESTAMP, '10:00:00', '', 'Registro de teste ' || :i);
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;
SQL
}

cat > "$WORK/floor.sql" <<'SQL'
SELECT FIRST 1 Nometab, Chave, Acao, Usuario, Data, Hora, Sistema, Observacao From Movlog Where Nometab = 'NT2019001';
SQL
CLI=("$BUILD/src/cli/quorvel-integ-cli" --dir "$WORK/dir" movlog exists --table NT2019001)
exists_once() { "${CLI[@]}"; }

for layout in near-end many; do
  if [ "$layout" = near-end ]; then fill $((ROWS - 10)) $((ROWS - 10)); else fill $((ROWS - 100000)) $((ROWS - 1)); fi
  [ "$("${CLI[@]}")" = S ] || { echo "movlog exists did not find the row" >&2; exit 1; }
  isql_floor >/dev/null  # warms the server's page cache for both
  ours=($(time_runs exists_once))
  floor=($(time_runs isql_floor))
  echo "# layout: $layout ($ROWS rows)"
  print_against_floor "cli_movlog_exists_ms_median"
done
