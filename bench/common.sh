# Sourced by the benchmark scripts: a work folder removed at exit, a Firebird server of our
# own on a free loopback port, and medians of timed runs. RUNS must be set before.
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

# A server on a free loopback port, as the tests start it, serving $WORK/shop.fdb: sets
# PASSWORD (SYSDBA's), PORT and DB.
start_loopback_server() {
  PASSWORD="$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password)"
  PORT="$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
  setsid /usr/sbin/firebird -p "$PORT" >"$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
    sleep 0.1
  done
  DB="localhost/$PORT:$WORK/shop.fdb"
}

median() { sort -n | sed -n "$(( (RUNS + 1) / 2 ))p"; }

# The wall time in ms of each of RUNS runs of a command (a function or a program and its
# arguments), one a line; its output is dropped.
time_runs() {
  local s e
  for _ in $(seq "$RUNS"); do
    s=$(date +%s%N); "$@" >/dev/null || return; e=$(date +%s%N)
    echo $(( (e - s) / 1000000 ))
  done
}

# isql-fb attaching to $DB and reading $WORK/floor.sql once: the floor.
isql_floor() { ISC_USER=SYSDBA ISC_PASSWORD="$PASSWORD" isql-fb -q -i "$WORK/floor.sql" "$DB"; }

# Prints the medians of the arrays ours (as label $1) and floor, and their ratio.
print_against_floor() {
  local o f
  o=$(printf '%s\n' "${ours[@]}" | median)
  f=$(printf '%s\n' "${floor[@]}" | median)
  echo -e "$1\t$o\t(runs: ${ours[*]})"
  echo -e "isql_floor_ms_median\t$f\t(runs: ${floor[*]})"
  echo -e "ratio_ours_to_floor\t$(awk -v a="$o" -v b="$f" 'BEGIN { printf "%.2f", a / b }')"
}
