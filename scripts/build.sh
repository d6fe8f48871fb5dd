#!/usr/bin/env bash
# Configures and builds everything into build/. Arguments are CMake cache settings
# (-DNAME=VALUE) for the configuration; ./test.sh builds with warnings as errors.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
if [ ! -f "$ROOT/build/build.ninja" ] || [ "$#" -gt 0 ]; then
  cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build "$ROOT/build" -j "$(nproc)"
