#!/usr/bin/env bash
# Installs what the build needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test through ctest, then builds and runs every
# test again under ThreadSanitizer with shared libraries, then gives every fuzz target a
# short run. A compiler warning in our own code fails each of these builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

jobs=$(nproc)
cmake -S . -B build/test -C cmake/TestBuildCache.cmake -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTO_SANITIZE=address \
  -DVELTO_WARNINGS_AS_ERRORS=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure

# Every test again under ThreadSanitizer: the library shares state across threads well beyond
# the tests labelled "concurrency", which exist to race. This build makes the libraries
# shared, so that every program and test links them that way too and the install consumer
# test runs against shared libraries here and against static ones in build/test.
cmake -S . -B build/tsan -C cmake/TestBuildCache.cmake -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTO_SANITIZE=thread -DBUILD_SHARED_LIBS=ON \
  -DVELTO_BUILD_BENCHMARKS=OFF -DVELTO_BUILD_TOOLS=OFF -DVELTO_WARNINGS_AS_ERRORS=ON
cmake --build build/tsan -j "$jobs"
ctest --test-dir build/tsan -j "$jobs" --output-on-failure

# Every fuzz target, for a short smoke run.
bash scripts/fuzz-smoke.sh 100000
