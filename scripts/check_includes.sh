#!/usr/bin/env bash
# Checks which way the project's includes go:
#   core/                                  includes only core/
#   geometry/ setup/ matrix/ solution/ farfield/
#                                          include only core/ and themselves
#   app/                                   includes core/, the rooms and app/
#   decks/                                 includes the library below it and decks/
#   report/                                includes only core/ and report/
#   programs/NAME/                         includes the library, report/ and
#                                          programs/NAME/, never a sibling program
#   tests/ bench/                          include anything of the project
# The library (core/, the rooms, app/, decks/) and report/ never include
# programs/, tests/ or bench/, and no file includes another's source file
# (.cpp): what is shared has a header. Every source file of the project is looked at,
# in every folder below the root; a file in a folder not named here is
# reported, so that a new folder gets a rule before its first include.
# Usage: scripts/check_includes.sh [ROOT]      check the tree at ROOT (default .)
#        scripts/check_includes.sh --self-test check that each kind of violation is caught
set -euo pipefail

rooms=(geometry setup matrix solution farfield)
library=(core "${rooms[@]}" app decks)

among() {  # among WORD LIST...
  local word="$1" w
  shift
  for w in "$@"; do [ "$w" = "$word" ] && return 0; done
  return 1
}

# allowed FOLDER INCLUDED-PATH: FOLDER is the file's folder below the root
# (programs/NAME for a program), INCLUDED-PATH the quoted include.
allowed() {
  local from="$1" to="${2%%/*}"
  case "$from" in
    core) [ "$to" = core ] ;;
    app) [ "$to" = core ] || [ "$to" = app ] || among "$to" "${rooms[@]}" ;;
    decks) among "$to" "${library[@]}" ;;
    report) [ "$to" = core ] || [ "$to" = report ] ;;
    programs/*)
      among "$to" "${library[@]}" report && return 0
      [ "$to" = programs ] && [[ "$2" == "$from"/* ]] ;;
    tests | tests/* | bench | bench/*) return 0 ;;
    *) among "$from" "${rooms[@]}" && { [ "$to" = core ] || [ "$to" = "$from" ]; } ;;
  esac
}

# The folder a file's rule is looked up by: its first folder, and for a
# program the program's own folder.
ruleFolder() {
  local rel="$1"
  case "$rel" in
    programs/*/*) rel="${rel#programs/}"; echo "programs/${rel%%/*}" ;;
    */*) echo "${rel%%/*}" ;;
    *) echo "" ;;
  esac
}

known() {  # known FOLDER: a folder with a rule
  case "$1" in
    programs/* | tests | bench) return 0 ;;
    *) among "$1" "${library[@]}" report ;;
  esac
}

check() {
  local root="$1" bad=0 file rel from line target
  while IFS= read -r -d '' file; do
    rel="${file#"$root"/}"
    from="$(ruleFolder "$rel")"
    # Files at the root and the build folders carry no rule.
    [ -n "$from" ] || continue
    if ! known "$from"; then
      echo "include direction: ${rel} lies in a folder without a rule" >&2
      bad=1
      continue
    fi
    while IFS= read -r line; do
      target="${line#*\"}"
      target="${target%%\"*}"
      [[ "$target" == */* ]] || continue
      if [[ "$target" == *.cpp ]]; then
        echo "include direction: $rel includes the source file $target" >&2
        bad=1
        continue
      fi
      if ! allowed "$from" "$target"; then
        echo "include direction: $rel includes $target" >&2
        bad=1
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  done < <(find "$root" \( -path "$root/build*" -o -path "$root/.*" \) -prune -o \
                \( -name '*.h' -o -name '*.cpp' \) -print0)
  return "$bad"
}

if [ "${1:-}" = "--self-test" ]; then
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp"/{core,matrix,geometry,app,decks,report,tests/fuzz,bench} \
           "$tmp"/programs/{plot,sweep} "$tmp"/build/x
  # A sound tree: every direction the rules allow, once.
  printf '#include "core/numeric.h"\n' > "$tmp/matrix/a.cpp"
  printf '#include "matrix/a.h"\n#include "geometry/b.h"\n' > "$tmp/app/c.cpp"
  printf '#include "app/model.h"\n#include "decks/d.h"\n' > "$tmp/decks/d.cpp"
  printf '#include "core/records.h"\n#include "report/r.h"\n' > "$tmp/report/r.cpp"
  printf '#include "app/engine.h"\n#include "decks/d.h"\n#include "report/r.h"\n#include "programs/sweep/s.h"\n' \
    > "$tmp/programs/sweep/s.cpp"
  printf '#include "programs/plot/p.h"\n#include "programs/sweep/s.h"\n' > "$tmp/tests/t_test.cpp"
  printf '#include "programs/sweep/s.h"\n#include "tests/t.h"\n' > "$tmp/bench/b.cpp"
  printf '#include "programs/nec/n.h"\n' > "$tmp/tests/fuzz/f.cpp"
  printf '#include "anything/at/all.h"\n' > "$tmp/build/x/generated.cpp"
  check "$tmp" 2>/dev/null || { echo "self-test: a sound tree was refused" >&2; exit 1; }
  for bad in 'core/x.h:#include "matrix/a.h"' 'matrix/y.cpp:#include "geometry/b.h"' \
             'geometry/z.h:  #  include "app/driver.h"' 'core/w.cpp:#include "programs/plot/p.h"' \
             'programs/sweep/sibling.cpp:#include "programs/plot/pattern.h"' \
             'programs/sweep/internals.cpp:#include "tests/report_fixture.h"' \
             'programs/plot/prefix.cpp:#include "programs/plotter/x.h"' \
             'report/up.cpp:#include "app/engine.h"' 'app/report.cpp:#include "report/r.h"' \
             'decks/prog.cpp:#include "programs/nec/n.h"' 'app/test.cpp:#include "tests/t.h"' \
             'farfield/bench.cpp:#include "bench/b.h"' 'programs/nec/src.cpp:#include "core/records.cpp"' 'tools/stray.cpp:#include "core/numeric.h"'; do
    mkdir -p "$tmp/$(dirname "${bad%%:*}")"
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
