#!/usr/bin/env bash
# Checks that every C++ source of the project is laid out as .clang-format
# says: clang-format would change nothing. Names each file it would change.
# Usage: scripts/check_format.sh [ROOT]      check the tracked sources at ROOT (default .)
#        scripts/check_format.sh --self-test check that a misformatted file is caught
set -euo pipefail

command -v clang-format >/dev/null 2>&1 || {
  echo "check_format: clang-format is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
}

# The sources under ROOT: the files git tracks there, or every .h and .cpp
# outside the build folders when ROOT is no checkout.
sources() {
  local root="$1"
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z -- '*.h' '*.cpp'
  else
    (cd "$root" && find . -path './build*' -prune -o \( -name '*.h' -o -name '*.cpp' \) -print0)
  fi
}

check() {
  local root="$1" bad=0 file
  while IFS= read -r -d '' file; do
    if ! (cd "$root" && clang-format --dry-run -Werror "$file" >/dev/null 2>&1); then
      echo "format: $file differs from what clang-format writes (clang-format -i $file)" >&2
      bad=1
    fi
  done < <(sources "$root")
  return "$bad"
}

if [ "${1:-}" = "--self-test" ]; then
  here="$(cd "$(dirname "$0")/.." && pwd)"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  cp "$here/.clang-format" "$tmp/"
  mkdir -p "$tmp/core"
  printf 'int twice(int x) {\n    const int y = 2 * x;\n    return y;\n}\n' > "$tmp/core/good.cpp"
  check "$tmp" 2>/dev/null || { echo "self-test: a formatted file was refused" >&2; exit 1; }
  for bad in 'int  twice(int x){return 2*x;}' \
             $'int twice(int x) {\n  const int y = 2 * x;\n  return y;\n}' \
             $'#include <vector>\n#include <string>\nint n;'; do
    printf '%s\n' "$bad" > "$tmp/core/bad.cpp"
    if check "$tmp" 2>/dev/null; then
      echo "self-test: a misformatted file was not caught: $bad" >&2
      exit 1
    fi
  done
  echo "check_format self-test: passed"
  exit 0
fi

check "${1:-.}" && echo "format: every source as clang-format writes it"
