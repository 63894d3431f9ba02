#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds the example programs against it as a
# project of their own (warnings are errors), then runs the driver that starts each of them
# against the loopback fake Core server. VELTO_CONSUMER_SANITIZER_FLAGS: the sanitizer flags
# of the build, for the examples' own code. Arguments: the build folder, the examples' source
# folder, the driver program, the C++ compiler.
set -euo pipefail
build=$1
source=$2
driver=$3
compiler=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror ${VELTO_CONSUMER_SANITIZER_FLAGS:-}" \
  -DCMAKE_BUILD_TYPE="${VELTO_CONSUMER_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$work/build" >/dev/null
VELTO_EXAMPLES_BIN="$work/build" "$driver"
