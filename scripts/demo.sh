#!/usr/bin/env bash
# Builds the program and its companions (zantrix-plot, zantrix-sweep,
# zantrix-nec: every program the README goes on to use), runs the program on a
# bundled example and shows the report.
# Usage: scripts/demo.sh [examples/NAME.in]
set -euo pipefail
cd "$(dirname "$0")/.."
example=${1:-examples/dipole.in}
scripts/install-deps.sh --required
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target zantrix zantrix-plot zantrix-sweep zantrix-nec
mkdir -p build/demo
(cd build/demo && ../zantrix < "../../$example")
echo
echo "==== build/demo/OUTPUT ===="
tr -d '\r' < build/demo/OUTPUT
