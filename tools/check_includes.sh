#!/usr/bin/env bash
# Checks which way the project's includes go:
#   core/                                  includes only core/
#   geometry/ setup/ matrix/ solution/ farfield/
#                                          include only core/ and themselves
#   app/                                   includes core/, the rooms and app/
# Any other project folder (tools/, tests/, bench/) may include the library,
# but the library never includes them.
# Usage: tools/check_includes.sh [ROOT]      check the tree at ROOT (default .)
#        tools/check_includes.sh --self-test check that a violation is caught
set -euo pipefail

rooms=(geometry setup matrix solution farfield)

allowed() {  # allowed FOLDER INCLUDED-FOLDER
  local from="$1" to="$2"
  case "$from" in
    core) [ "$to" = core ] ;;
    app) [ "$to" = core ] || [ "$to" = app ] || [[ " ${rooms[*]} " == *" $to "* ]] ;;
    *) [ "$to" = core ] || [ "$to" = "$from" ] ;;
  esac
}

check() {
  local root="$1" bad=0 dir file line target
  for dir in core app "${rooms[@]}"; do
    [ -d "$root/$dir" ] || continue
    while IFS= read -r -d '' file; do
      while IFS= read -r line; do
        target="${line#*\"}"
        target="${target%%\"*}"
        [[ "$target" == */* ]] || continue
        if ! allowed "$dir" "${target%%/*}"; then
          echo "include direction: ${file#"$root"/} includes $target" >&2
          bad=1
        fi
      done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    done < <(find "$root/$dir" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) -print0)
  done
  return "$bad"
}

if [ "${1:-}" = "--self-test" ]; then
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp"/{core,matrix,geometry,app}
  printf '#include "core/numeric.h"\n' > "$tmp/matrix/a.cpp"
  printf '#include "matrix/a.h"\n#include "geometry/b.h"\n' > "$tmp/app/c.cpp"
  check "$tmp" 2>/dev/null || { echo "self-test: a sound tree was refused" >&2; exit 1; }
  for bad in 'core/x.h:#include "matrix/a.h"' 'matrix/y.cpp:#include "geometry/b.h"' \
             'geometry/z.h:  #  include "app/driver.h"' 'core/w.cpp:#include "tools/plot/p.h"'; do
    printf '%s\n' "${bad#*:}" > "$tmp/${bad%%:*}"
    if check "$tmp" 2>/dev/null; then
      echo "self-test: not caught: ${bad%%:*} ${bad#*:}" >&2
      exit 1
    fi
    rm "$tmp/${bad%%:*}"
  done
  echo "self-test: every violation caught"
  exit 0
fi

check "${1:-.}"
