#!/usr/bin/env bash
# Installs what the build needs, builds the programs and runs each once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCHMARKS=OFF
cmake --build build/release -j "$(nproc)"

build/release/tools/self-check/velto-self-check
