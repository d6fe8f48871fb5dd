#!/usr/bin/env bash
# The branch list the login loads (setFiliais: every branch with its city and state) on a
# database of BRANCHES branches, each with its own city, served by a Firebird server on
# loopback. Compares the command `branches` (a whole process: attach, read, print) with
# isql-fb reading FILIAIS, CIDADES and ESTADOS once (the floor), and counts the statements
# the list sends. Prints medians and the ratio.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
RUNS="${RUNS:-7}"
BRANCHES="${BRANCHES:-500}"
cmake --build "$BUILD" --target quorvel-schema quorvel-integ-cli bench-branches >/dev/null

. "$ROOT/bench/common.sh"

"$BUILD/schema/quorvel-schema" "$WORK/shop.fdb" >/dev/null
"$BUILD/bench/branches/bench-branches" --seed "$WORK/shop.fdb" "$BRANCHES"

start_loopback_server
mkdir -p "$WORK/dir"
printf '%s\n' "$PASSWORD" | "$BUILD/bench/branches/bench-branches" --caminho "$WORK/dir" "$DB"

QUORVEL_DIR="$WORK/dir" "$BUILD/bench/branches/bench-branches" "$RUNS"

lines=$("$BUILD/src/cli/quorvel-integ-cli" --dir "$WORK/dir" branches | wc -l)
echo -e "cli_lines\t$lines"
ours=($(time_runs "$BUILD/src/cli/quorvel-integ-cli" --dir "$WORK/dir" branches))

cat > "$WORK/floor.sql" <<'SQL'
SELECT * FROM FILIAIS;
SELECT * FROM CIDADES;
SELECT * FROM ESTADOS;
SQL
floor=($(time_runs isql_floor))
print_against_floor cli_branches_ms_median
