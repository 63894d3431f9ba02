#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests, the fuzzers and the
# benchmarks need. Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  # library dependencies
  libcurl4-openssl-dev libssl-dev openssl
  libsimdjson-dev libicu-dev
  libspdlog-dev libfmt-dev libhowardhinnant-date-dev
  libspng-dev libjpeg62-turbo-dev libturbojpeg0-dev libheif-dev libwebp-dev
  libsystemd-dev libsecret-1-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev nlohmann-json3-dev
  dbus dbus-daemon python3 python3-dbus python3-dbusmock python3-gi
  faketime libfaketime procps gnome-keyring
)

if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
