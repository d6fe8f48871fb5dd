#!/usr/bin/env bash
# 1,000,000 mouse moves through the application to one widget, with and without the idle
# watcher, offscreen. ROUNDS alternating rounds (default 7); prints the medians and the ratio.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
cmake --build "$BUILD" --target bench-idle >/dev/null
QT_QPA_PLATFORM=offscreen "$BUILD/bench/idle/bench-idle" "${ROUNDS:-7}" "${EVENTS:-1000000}"
