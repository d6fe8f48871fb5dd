#!/usr/bin/env bash
# Runs the console on a demo shop database (embedded engine, no server needed).
#   ./run.sh            build if needed and open the console on demo/
#   ./run.sh --reset    recreate the demo database first
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
cd "$ROOT"

./scripts/setup-deps.sh
./scripts/build.sh

DEMO="$ROOT/demo"
if [ "${1:-}" = "--reset" ]; then rm -rf "$DEMO"; shift; fi
mkdir -p "$DEMO"
if [ ! -f "$DEMO/loja-demo.fdb" ]; then
  echo "Criando o banco de demonstração em $DEMO/loja-demo.fdb ..." >&2
  "$ROOT/build/schema/quorvel-schema" "$DEMO/loja-demo.fdb"
fi
if ! ls "$DEMO" | grep -qi '^caminho\.ini$'; then
  "$ROOT/build/src/cli/quorvel-integ-cli" --dir "$DEMO" caminho set \
    --database "$DEMO/loja-demo.fdb" --user SYSDBA --password masterkey
fi

export QUORVEL_DIR="$DEMO"
exec "$ROOT/build/src/app/quorvel-integ" "$@"
