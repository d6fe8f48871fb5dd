#!/usr/bin/env bash
# The login for MESTRE through a Firebird server on loopback: the command `login` (a whole
# process: attach, read, check, print) against isql-fb attaching and reading once the rows the
# login needs (the CADUSUA row, the active FILIAIS, ACESSOS, PARACAD, the PARADIV rows), the
# floor. Also times the login in process and counts the statements it sends. Prints medians.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
RUNS="${RUNS:-7}"
cmake --build "$BUILD" --target quorvel-schema quorvel-integ-cli bench-login bench-branches >/dev/null

. "$ROOT/bench/common.sh"

"$BUILD/schema/quorvel-schema" "$WORK/shop.fdb" >/dev/null

start_loopback_server
mkdir -p "$WORK/dir"
printf '%s\n' "$PASSWORD" | "$BUILD/bench/branches/bench-branches" --caminho "$WORK/dir" "$DB"

QUORVEL_DIR="$WORK/dir" "$BUILD/bench/login/bench-login" "$RUNS" MESTRE 123 01

CLI=("$BUILD/src/cli/quorvel-integ-cli" --dir "$WORK/dir" login --user MESTRE --password - --branch 01)
echo 123 | "${CLI[@]}" >/dev/null
login_once() { echo 123 | "${CLI[@]}"; }
ours=($(time_runs login_once))

cat > "$WORK/floor.sql" <<'SQL'
SELECT * FROM CADUSUA WHERE USUARIO = 'MESTRE';
SELECT * FROM FILIAIS WHERE FILIALATIVA = 'S' ORDER BY CODEMPRESA;
SELECT * FROM ACESSOS WHERE SISTEMAC = 'INT';
SELECT * FROM PARACAD;
SELECT * FROM PARADIV WHERE ID_DESCRICAO IN ('ATUALIZANDO_BD', 'INTEGRACAO_TRIBUTARIA',
  'ZELHUBAPIDATAANALYTICS_URL', 'ZELHUBAPIDATAANALYTICS_TOKEN');
SQL
floor=($(time_runs isql_floor))
print_against_floor cli_login_ms_median
