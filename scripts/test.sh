#!/usr/bin/env bash
# Checks that every source is laid out as clang-format writes it (and that
# the check catches a misformatted file), builds the program with warnings
# as errors and runs every test, then
# builds the whole suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer (any report ends the test that raised it) in
# build-asan and runs it there too.
# Usage: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check_format.sh --self-test
scripts/check_format.sh
jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZANTRIX_TESTS=ON -DZANTRIX_WERROR=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

# The sanitizer suite: every test again, every division checked.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTRIX_TESTS=ON -DZANTRIX_SANITIZE=ON \
  -DZANTRIX_WERROR=ON
cmake --build build-asan -j"$jobs"
(cd build-asan &&
  ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")
