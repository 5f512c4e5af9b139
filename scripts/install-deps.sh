#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing: the
# compiler, CMake, GoogleTest and OpenBLAS with LAPACKE (the precise
# arithmetic's factorisation) are required, and the compiler's static
# Fortran runtime (to link the program whole) is installed with them; the
# SVG renderer, the XML checker, the browser and zlib only let the
# plotter's tests render and validate their pictures and the report page,
# and the peer program nec2c lets zantrix-nec's tests compare against it
# (those tests say so and skip without them), and GNU time measures the
# plotter's memory alone in its test, so failing to install them is not
# fatal.
# Usage: scripts/install-deps.sh [--required | --bench]   (--required: the build
#        only, none of the optional packages; --bench: the build and what the
#        benchmarks in bench/ use: nec2c, hyperfine, GNU time and Google
#        Benchmark; without an option: the build, clang-format for the test
#        command's layout check, and the optional packages)
set -euo pipefail
required=(cmake g++ make libgtest-dev libopenblas-dev liblapacke-dev)
optional=(librsvg2-bin libxml2-utils chromium zlib1g-dev nec2c time)
case "${1:-}" in
  --required) optional=() ;;
  --bench) optional=(nec2c hyperfine time libbenchmark-dev) ;;
  # The test command checks the layout of the sources too.
  *) required+=(clang-format) ;;
esac

missing() {
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
  done
}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
need=$(missing "${required[@]}")
want=$(missing "${optional[@]}")
updated=""
if [ -n "$need$want" ]; then
  $sudo apt-get update -qq || true
  updated=1
fi
if [ -n "$need" ]; then
  echo "Installing: $need"
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $need
fi
# The compiler's static Fortran runtime, with which the program is linked
# whole, OpenBLAS in it (CMakeLists.txt); without it the program is linked
# with the shared libraries and starts a little slower.
if command -v gcc >/dev/null 2>&1; then
  fortran="libgfortran-$(gcc -dumpversion | cut -d. -f1)-dev"
  if [ -n "$(missing "$fortran")" ]; then
    [ -n "$updated" ] || $sudo apt-get update -qq || true
    echo "Installing: $fortran"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$fortran" || \
      echo "install-deps: $fortran not installed; the program will be linked with the shared libraries"
  fi
fi
# One at a time, so that one that cannot be had does not keep the others out.
for pkg in $want; do
  echo "Installing (optional): $pkg"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$pkg" || \
    echo "install-deps: optional package $pkg not installed; the tests that need it will skip"
done
