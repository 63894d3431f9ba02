#!/usr/bin/env bash
# Installs the build into a temporary prefix, then configures, builds and runs the consumer
# project against it and runs the installed programs it finds through the package, and
# builds and runs a program through pkg-config alone, as a user would. Arguments: the build
# folder, the consumer's source folder, the pkg-config program's source file, the C++ compiler.
# VELTO_CONSUMER_LIBRARIES: shared or static (the default), as the build made the libraries.
set -euo pipefail
build=$1
source=$2
program=$3
compiler=$4
libraries=${VELTO_CONSUMER_LIBRARIES:-static}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$*" >&2
  exit 1
}
cmake --install "$build" --prefix "$work/prefix" >/dev/null
# Every library below comes from the prefix, never from the caller's environment.
unset LD_LIBRARY_PATH

pc=$(find "$work/prefix" -name velto-client.pc -printf '%h')
export PKG_CONFIG_PATH="$pc${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"
libdir=$(pkg-config --variable=libdir velto-client)
version=$(pkg-config --modversion velto-client)

# The installed libraries as the build made them: a shared one is named for the version,
# with the SONAME of its major and minor version and both links to it; a static one is the
# archive alone.
for library in VeltoContract VeltoClient; do
  file=$libdir/lib$library.so.$version
  if [ "$libraries" = shared ]; then
    [ -f "$file" ] || fail "no lib$library.so.$version in $libdir"
    if [ -e "$libdir/lib$library.a" ]; then fail "a shared build installed lib$library.a"; fi
    soname=$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
    [ "$soname" = "lib$library.so.${version%.*}" ] ||
      fail "lib$library.so.$version has the SONAME '$soname'"
    for name in "$soname" "lib$library.so"; do
      [ -e "$libdir/$name" ] || fail "lib$library.so.$version lacks its link $name"
    done
  else
    [ -f "$libdir/lib$library.a" ] || fail "no lib$library.a in $libdir"
    if compgen -G "$libdir/lib$library.so*" >/dev/null; then
      fail "a static build installed lib$library.so"
    fi
  fi
done

cmake -S "$source" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE="${VELTO_CONSUMER_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$work/build" >/dev/null
"$work/build/consumer"
if [ "$libraries" = shared ]; then
  needed=$(readelf -d "$work/build/consumer")
  for library in VeltoContract VeltoClient; do
    case "$needed" in
      *"[lib$library.so.${version%.*}]"*) ;;
      *) fail "the consumer does not load lib$library.so.${version%.*}" ;;
    esac
  done
fi

# The installed programs, as the package names them: each must lie in the prefix and run
# there with its installed information file (and, shared, the installed libraries).
# VELTO_CONSUMER_PROGRAMS=OFF: a build without them.
if [ "${VELTO_CONSUMER_PROGRAMS:-ON}" != OFF ]; then
  { read -r notice_service; read -r widgets; } <"$work/build/programs.txt"
  for installed in "$notice_service" "$widgets"; do
    case "$installed" in
      "$work/prefix/"*) ;;
      *) fail "the package names $installed, outside the installed prefix" ;;
    esac
  done
  link=$("$widgets" open chat)
  [ "$link" = "velto://chat" ] || fail "velto-widgets open chat printed: $link"
  notice=$(echo '{"aps":{"alert":{"title":"New message","body":"See you at ten"}}}' |
    XDG_CONFIG_HOME="$work/config" "$notice_service" --print --deadline 5)
  case "$notice" in
    *'"body":"See you at ten"'*) ;;
    *) fail "velto-notice-service --print printed: $notice" ;;
  esac
fi

# `pkg-config --cflags --libs`, as a host of a library runs it, with the language standard
# the program chooses, and with --static as well: each set of flags links the program, and
# it runs. The compile flags are the include folder alone (no language standard, no flag
# of a package the libraries use, which no installed header needs). Static libraries leave
# the libraries they use to the program, so plain --libs names those. Shared ones have
# linked their own: only --static names those, and the program finds the libraries through
# LD_LIBRARY_PATH, as in any prefix the loader does not search.
include="-I$(pkg-config --variable=includedir velto-client)"
for how in "" --static; do
  read -r -a words <<<"$(pkg-config $how --cflags velto-client)"
  [ "${words[*]}" = "$include" ] ||
    fail "pkg-config $how --cflags gives other than the include folder alone: ${words[*]}"
done
cflags=$include
libs=$(pkg-config --libs velto-client)
static_libs=$(pkg-config --static --libs velto-client)
run=()
if [ "$libraries" = shared ]; then
  case " $libs " in
    *" -lcurl "*) fail "the shared libraries' pkg-config file links their libcurl: $libs" ;;
  esac
  case " $static_libs " in
    *" -lcurl "*) ;;
    *) fail "pkg-config --static leaves out the shared libraries' libcurl" ;;
  esac
  run=(env LD_LIBRARY_PATH="$libdir")
fi
mkdir "$work/home"
# Both give the same compile flags, so the program is compiled once and linked each way.
"$compiler" -std=c++20 -c "$program" -o "$work/pkgconfig-consumer.o" "$cflags"
for how in plain static; do
  if [ "$how" = static ]; then flags=$static_libs; else flags=$libs; fi
  # shellcheck disable=SC2086 # the flags are words
  "$compiler" "$work/pkgconfig-consumer.o" -o "$work/pkgconfig-consumer-$how" $flags ||
    fail "the program does not link with pkg-config's $how --libs: $flags"
  mkdir "$work/home/$how"
  "${run[@]}" env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/home" \
    "$work/pkgconfig-consumer-$how" "$work/home/$how" ||
    fail "the program linked with pkg-config's $how --libs failed"
done
