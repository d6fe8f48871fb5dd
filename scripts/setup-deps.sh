#!/usr/bin/env bash
# Installs the build, run and test stack from Debian's packages. Idempotent:
# quiet and quick when everything is already present.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev qt6-translations-l10n
  # The server package is the program's own: the login reads this computer's engine version
  # from its /usr/sbin/firebird, and the tests run their loopback server with it.
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libsimpleini-dev libzip-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # /usr/bin/time: the benchmarks' CPU figures.
  time
  python3 python3-aiosmtpd openssl
  xvfb imagemagick
  # The tests of the program on a real X desktop: a window manager and a driver of X input.
  openbox xdotool x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Instalando pacotes: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# The server package asks for a SYSDBA password through debconf; let it pick one.
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
