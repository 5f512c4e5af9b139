#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing: the
# compiler, CMake and GoogleTest are required; the SVG renderer, the XML
# checker, the browser and zlib only let the plotter's tests render and
# validate their pictures and the report page (those tests say so and skip
# without them), so failing to install them is not fatal.
set -euo pipefail
required=(cmake g++ make libgtest-dev)
optional=(librsvg2-bin libxml2-utils chromium zlib1g-dev)

missing() {
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
  done
}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
need=$(missing "${required[@]}")
want=$(missing "${optional[@]}")
if [ -n "$need$want" ]; then
  $sudo apt-get update -qq || true
fi
if [ -n "$need" ]; then
  echo "Installing: $need"
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $need
fi
if [ -n "$want" ]; then
  echo "Installing (optional): $want"
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $want || \
    echo "install-deps: optional packages not installed; their tests will skip"
fi
