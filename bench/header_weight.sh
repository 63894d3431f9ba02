#!/usr/bin/env bash
# Prints what the area headers (every client/*/*_api.h, the API root client/core/velto_api.h
# among them) cost every file that includes them: the lines of each one preprocessed on its
# own (line markers included), as
#   $CXX -std=c++20 -E -I<repository root> -x c++ <header> | wc -l
# with the include tree's own headers counted apart. Run by hand; the tests never run it.
# Usage: bench/header_weight.sh [header ...]   (CXX defaults to g++)
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=${CXX:-g++}
headers=("$@")
if [ ${#headers[@]} -eq 0 ]; then
  headers=(client/*/*_api.h)
fi

echo "compiler: $("$cxx" --version | head -n 1)"
echo "measured: $cxx -std=c++20 -E -I. -x c++ <header> | wc -l"
printf '%-42s %10s %10s %8s\n' header lines project headers
for header in "${headers[@]}"; do
  out=$("$cxx" -std=c++20 -E -I. -x c++ "$header")
  lines=$(printf '%s\n' "$out" | wc -l)
  # Lines that come from the repository's own files (the rest are the standard library's).
  own=$(printf '%s\n' "$out" | awk '/^# [0-9]+ "/ { own = ($3 ~ /^"\.\//); next } own { n++ } END { print n + 0 }')
  count=$("$cxx" -std=c++20 -H -fsyntax-only -I. -x c++ "$header" 2>&1 | grep -c '^\.\+ \./' || true)
  printf '%-42s %10d %10d %8d\n' "$header" "$lines" "$own" "$count"
done
