#!/usr/bin/env bash
# Installs the build into a temporary prefix, then configures, builds and runs the consumer
# project against it and runs the installed programs it finds through the package, and
# builds and runs a program through pkg-config alone, as a user would. Arguments: the build
# folder, the consumer's source folder, the pkg-config program's source file, the C++ compiler.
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

# The installed programs, as the package names them: each must lie in the prefix and run
# there with its installed information file. VELTO_CONSUMER_PROGRAMS=OFF: a build without
# them.
if [ "${VELTO_CONSUMER_PROGRAMS:-ON}" != OFF ]; then
  { read -r notice_service; read -r widgets; } <"$work/build/programs.txt"
  for installed in "$notice_service" "$widgets"; do
    case "$installed" in
      "$work/prefix/"*) ;;
      *) echo "the package names $installed, outside the installed prefix" >&2; exit 1 ;;
    esac
  done
  link=$("$widgets" open chat)
  [ "$link" = "velto://chat" ] || { echo "velto-widgets open chat printed: $link" >&2; exit 1; }
  notice=$(echo '{"aps":{"alert":{"title":"New message","body":"See you at ten"}}}' |
    XDG_CONFIG_HOME="$work/config" "$notice_service" --print --deadline 5)
  case "$notice" in
    *'"body":"See you at ten"'*) ;;
    *) echo "velto-notice-service --print printed: $notice" >&2; exit 1 ;;
  esac
fi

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
