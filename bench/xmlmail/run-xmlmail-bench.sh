#!/usr/bin/env bash
# The fiscal XML mailing benchmark: 20,000 notes of about 6 KB (COUNT, BYTES), one kind, two
# recipients, each step against its floor. Installs zip (the packing floor) when missing.
# Environment: COUNT (20000), BYTES (6000), BUILD_DIR (<repo>/build).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
if ! dpkg-query -W -f='${Status}' zip 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends zip >/dev/null
fi
ninja -C "$BUILD" -j2 quorvel-schema bench-xmlmail >&2
export QUORVEL_TEMPLATE_DB="$BUILD/template/shop-template.fdb"
mkdir -p "$BUILD/template"
[ -f "$QUORVEL_TEMPLATE_DB" ] || "$BUILD/schema/quorvel-schema" --replace "$QUORVEL_TEMPLATE_DB" >/dev/null
"$BUILD/bench/xmlmail/bench-xmlmail" --rest-library "$BUILD/src/web/QuorvelREST.so" \
  --count "${COUNT:-20000}" --bytes "${BYTES:-6000}"
