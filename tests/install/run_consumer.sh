#!/usr/bin/env bash
# Installs the build into a temporary prefix, then configures, builds and runs the consumer
# project against it, and builds and runs a program through pkg-config alone, as a user
# would. Arguments: the build folder, the consumer's source folder, the pkg-config
# program's source file, the C++ compiler.
set -euo pipefail
build=$1
source=$2
program=$3
compiler=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE="${VELTO_CONSUMER_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$work/build" >/dev/null
"$work/build/consumer"

# Plain `pkg-config --cflags --libs`: the installed libraries are static, so the file must
# bring every library they use without --static.
pc=$(find "$work/prefix" -name velto-client.pc -printf '%h')
flags=$(PKG_CONFIG_PATH="$pc${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}" \
  pkg-config --cflags --libs velto-client)
# shellcheck disable=SC2086 # the flags are words
"$compiler" "$program" -o "$work/pkgconfig-consumer" $flags
mkdir "$work/home"
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/home" \
  "$work/pkgconfig-consumer" "$work/home"
