#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a short smoke run. Argument: the number of inputs per target.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-100000}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -C cmake/TestBuildCache.cmake -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELTO_SANITIZE=address -DVELTO_BUILD_FUZZERS=ON \
  -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCHMARKS=OFF -DVELTO_BUILD_TOOLS=OFF \
  -DVELTO_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)"

shopt -s nullglob
failed=0
ran=0
for fuzzer in build/fuzz/fuzz/*_fuzz; do
  [ -x "$fuzzer" ] || continue
  corpus=$(mktemp -d)
  # Seeds kept under fuzz/corpus/<name>/ are read, never written: new inputs go to $corpus.
  seeds=()
  name=$(basename "$fuzzer" _fuzz)
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  # The operation target runs a whole operation per input (about 2,500 inputs a second under
  # the sanitizers, so 100,000 would take some 40 seconds): it gets a time limit instead.
  limit=(-runs="$runs")
  done_words="$runs inputs"
  if [ "$name" = operations ]; then
    limit=(-max_total_time=30)
    done_words="30 seconds"
  fi
  # Crash inputs go beside the corpus, never into the work tree; a failing run prints the log.
  if "$fuzzer" "${limit[@]}" -max_len=4096 -rss_limit_mb=2048 -artifact_prefix="$corpus/" \
      "$corpus" "${seeds[@]}" >"$corpus.log" 2>&1; then
    echo "fuzz smoke: $(basename "$fuzzer") passed ($done_words)"
  else
    echo "fuzz smoke: $(basename "$fuzzer") FAILED"; tail -40 "$corpus.log"; failed=1
  fi
  ran=$((ran + 1))
  rm -rf "$corpus" "$corpus.log"
done
echo "fuzz smoke: $ran targets"
exit $failed
