#!/usr/bin/env bash
# Prints what the area headers (every client/*/*_api.h, the API root client/core/velto_api.h
# among them) cost a host's file that includes one of them: the CPU seconds (user and
# system, median of three runs) of
#   $CXX -std=c++20 -fsyntax-only -I<repository root> -x c++ <header>
# beside the lines it preprocesses to (line markers included) and how many of the project's
# own headers it brings. Template instantiation costs time that no line count shows, so the
# seconds are the measure; the lines explain them.
#
# With --against REV the same headers are measured at that revision too (from a temporary
# worktree), the two runs of each header alternating so that the machine's load falls on
# both alike, and each line ends with the ratio now / then. Run by hand; the tests never run it.
# Usage: bench/header_weight.sh [--against REV] [header ...]   (CXX defaults to g++)
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=${CXX:-g++}
against=
if [ "${1:-}" = --against ]; then
  against=${2:?--against needs a revision}
  shift 2
fi
headers=("$@")
if [ ${#headers[@]} -eq 0 ]; then
  headers=(client/*/*_api.h)
fi

then_root=
if [ -n "$against" ]; then
  then_root=$(mktemp -d)
  trap 'git worktree remove --force "$then_root" >/dev/null 2>&1 || rm -rf "$then_root"' EXIT
  git worktree add --detach "$then_root" "$against" >/dev/null 2>&1
fi

# CPU seconds of one syntax-only compile of `header` under `root`.
seconds() {
  local root=$1 header=$2
  { /usr/bin/time -f '%U %S' "$cxx" -std=c++20 -fsyntax-only -I"$root" -x c++ "$root/$header" \
      >/dev/null; } 2>&1 | tail -n 1 | awk '{ printf "%.2f", $1 + $2 }'
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }

echo "compiler: $("$cxx" --version | head -n 1)"
echo "measured: CPU seconds of $cxx -std=c++20 -fsyntax-only -I. -x c++ <header>, median of 3"
if [ -n "$against" ]; then
  printf '%-42s %8s %8s %8s %9s %9s %6s\n' header seconds lines project "then (s)" "then (l)" ratio
else
  printf '%-42s %8s %8s %8s\n' header seconds lines project
fi
for header in "${headers[@]}"; do
  now=() then=()
  for _ in 1 2 3; do
    now+=("$(seconds . "$header")")
    if [ -n "$then_root" ] && [ -f "$then_root/$header" ]; then
      then+=("$(seconds "$then_root" "$header")")
    fi
  done
  lines=$("$cxx" -std=c++20 -E -I. -x c++ "$header" | wc -l)
  own=$("$cxx" -std=c++20 -H -fsyntax-only -I. -x c++ "$header" 2>&1 | grep -c '^\.\+ \./' || true)
  if [ -z "$against" ]; then
    printf '%-42s %8s %8d %8d\n' "$header" "$(median "${now[@]}")" "$lines" "$own"
  elif [ ${#then[@]} -eq 0 ]; then
    printf '%-42s %8s %8d %8d %9s %9s %6s\n' "$header" "$(median "${now[@]}")" "$lines" "$own" - - -
  else
    then_lines=$("$cxx" -std=c++20 -E -I"$then_root" -x c++ "$then_root/$header" | wc -l)
    a=$(median "${now[@]}") b=$(median "${then[@]}")
    printf '%-42s %8s %8d %8d %9s %9d %6s\n' "$header" "$a" "$lines" "$own" "$b" "$then_lines" \
      "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
  fi
done
