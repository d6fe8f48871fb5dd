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

WORK="$(mktemp -d)"
SERVER_PID=""
# The server runs in a process group of its own, ended by its id (TERM, then KILL after 5 s).
cleanup() {
  if [ -n "$SERVER_PID" ]; then
    kill -TERM -- "-$SERVER_PID" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 -- "-$SERVER_PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

"$BUILD/schema/quorvel-schema" "$WORK/shop.fdb" >/dev/null

PASSWORD="$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password)"
PORT="$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
setsid /usr/sbin/firebird -p "$PORT" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
  sleep 0.1
done
DB="localhost/$PORT:$WORK/shop.fdb"
mkdir -p "$WORK/dir"
printf '%s\n' "$PASSWORD" | "$BUILD/bench/branches/bench-branches" --caminho "$WORK/dir" "$DB"

QUORVEL_DIR="$WORK/dir" "$BUILD/bench/login/bench-login" "$RUNS" MESTRE 123 01

median() { sort -n | sed -n "$(( (RUNS + 1) / 2 ))p"; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
CLI=("$BUILD/src/cli/quorvel-integ-cli" --dir "$WORK/dir" login --user MESTRE --password - --branch 01)
echo 123 | "${CLI[@]}" >/dev/null
ours=()
for _ in $(seq "$RUNS"); do
  s=$(date +%s%N); echo 123 | "${CLI[@]}" >/dev/null; e=$(date +%s%N)
  ours+=("$(ms "$s" "$e")")
done

cat > "$WORK/floor.sql" <<'SQL'
SELECT * FROM CADUSUA WHERE USUARIO = 'MESTRE';
SELECT * FROM FILIAIS WHERE FILIALATIVA = 'S' ORDER BY CODEMPRESA;
SELECT * FROM ACESSOS WHERE SISTEMAC = 'INT';
SELECT * FROM PARACAD;
SELECT * FROM PARADIV WHERE ID_DESCRICAO IN ('ATUALIZANDO_BD', 'INTEGRACAO_TRIBUTARIA',
  'ZELHUBAPIDATAANALYTICS_URL', 'ZELHUBAPIDATAANALYTICS_TOKEN');
SQL
floor=()
for _ in $(seq "$RUNS"); do
  s=$(date +%s%N)
  ISC_USER=SYSDBA ISC_PASSWORD="$PASSWORD" isql-fb -q -i "$WORK/floor.sql" "$DB" >/dev/null
  e=$(date +%s%N)
  floor+=("$(ms "$s" "$e")")
done
o=$(printf '%s\n' "${ours[@]}" | median)
f=$(printf '%s\n' "${floor[@]}" | median)
echo -e "cli_login_ms_median\t$o\t(runs: ${ours[*]})"
echo -e "isql_floor_ms_median\t$f\t(runs: ${floor[*]})"
echo -e "ratio_ours_to_floor\t$(awk -v a="$o" -v b="$f" 'BEGIN { printf "%.2f", a / b }')"
