#!/usr/bin/env bash
# Checks that every program's usage, as `PROGRAM --help` prints it on
# standard output, stands verbatim in its manual page: in the one fenced
# block of the page opened by the line ```usage and closed by ```.
# Usage: tests/usage_pages.sh DOCS NAME=BINARY...   the page of NAME is
#          DOCS/NAME.md, its usage the standard output of BINARY --help
#        tests/usage_pages.sh --self-test           check that a page whose
#          block differs from its program's usage, or lacks it, is caught
set -euo pipefail

# The lines of the page's usage block, or a message and status 1 when the
# page has none, or more than one, or leaves it open.
usage_block() {  # usage_block PAGE
  awk -v page="$1" '
    $0 == "```usage" { if (inside || found) { bad = "more than one usage block" } inside = 1; found = 1; next }
    inside && $0 == "```" { inside = 0; next }
    inside { print }
    END {
      if (inside) bad = "the usage block is not closed"
      if (!found) bad = "no usage block (a fenced block opened by ```usage)"
      if (bad != "") { print page ": " bad > "/dev/stderr"; exit 1 }
    }' "$1"
}

check() {  # check DOCS NAME=BINARY...
  local docs="$1" bad=0 pair name binary page status
  shift
  local tmp
  tmp="$(mktemp -d)"
  for pair in "$@"; do
    name="${pair%%=*}"
    binary="${pair#*=}"
    page="$docs/$name.md"
    if [ ! -f "$page" ]; then
      echo "$name: no manual page $page" >&2
      bad=1
      continue
    fi
    if ! usage_block "$page" > "$tmp/page"; then
      bad=1
      continue
    fi
    status=0
    "$binary" --help < /dev/null > "$tmp/usage" 2> "$tmp/stderr" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "$name: $binary --help ended with status $status" >&2
      cat "$tmp/stderr" >&2
      bad=1
      continue
    fi
    if ! diff -u --label "$page (usage block)" --label "$name --help" \
         "$tmp/page" "$tmp/usage" >&2; then
      echo "$name: the usage block of $page differs from what $name --help prints" >&2
      bad=1
    fi
  done
  rm -rf "$tmp"
  return "$bad"
}

if [ "${1:-}" = "--self-test" ]; then
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  # A program whose usage has a blank line and an indented one, as the
  # real ones do, and one that refuses --help.
  printf '#!/bin/sh\nprintf "usage: demo FILE\\n\\n  --flag  a flag\\n"\n' > "$tmp/demo"
  printf '#!/bin/sh\necho "demo: unknown option" >&2\nexit 2\n' > "$tmp/refusing"
  chmod +x "$tmp/demo" "$tmp/refusing"
  page() {  # page BLOCK...: a manual page holding the given fenced lines
    { echo "# demo"; echo; printf '%s\n' "$@"; echo; echo "## SEE ALSO"; } > "$tmp/docs/demo.md"
  }
  mkdir "$tmp/docs"
  page '```usage' 'usage: demo FILE' '' '  --flag  a flag' '```'
  check "$tmp/docs" demo="$tmp/demo" 2>/dev/null ||
    { echo "self-test: a page that matches its usage was refused" >&2; exit 1; }
  # Each of these pages must be refused.
  cases=(
    "a changed word|\`\`\`usage|usage: demo FILES||  --flag  a flag|\`\`\`"
    "a line left out|\`\`\`usage|usage: demo FILE|  --flag  a flag|\`\`\`"
    "the indentation lost|\`\`\`usage|usage: demo FILE||--flag  a flag|\`\`\`"
    "a line added|\`\`\`usage|usage: demo FILE||  --flag  a flag|  --other|\`\`\`"
    "a trailing blank|\`\`\`usage|usage: demo FILE ||  --flag  a flag|\`\`\`"
    "a plain block instead of a usage block|\`\`\`|usage: demo FILE||  --flag  a flag|\`\`\`"
    "an unclosed block|\`\`\`usage|usage: demo FILE||  --flag  a flag"
    "two usage blocks|\`\`\`usage|usage: demo FILE||  --flag  a flag|\`\`\`|\`\`\`usage|x|\`\`\`"
  )
  for row in "${cases[@]}"; do
    IFS='|' read -r -a lines <<< "$row"
    page "${lines[@]:1}"
    if check "$tmp/docs" demo="$tmp/demo" 2>/dev/null; then
      echo "self-test: not caught: ${lines[0]}" >&2
      exit 1
    fi
  done
  page '```usage' 'demo: unknown option' '```'
  if check "$tmp/docs" demo="$tmp/refusing" 2>/dev/null; then
    echo "self-test: not caught: a program whose --help fails" >&2
    exit 1
  fi
  rm "$tmp/docs/demo.md"
  if check "$tmp/docs" demo="$tmp/demo" 2>/dev/null; then
    echo "self-test: not caught: a missing page" >&2
    exit 1
  fi
  echo "self-test: every differing page caught"
  exit 0
fi

if [ "$#" -lt 2 ]; then
  echo "usage: tests/usage_pages.sh DOCS NAME=BINARY... | --self-test" >&2
  exit 2
fi
check "$@" && echo "every manual page holds its program's usage"
