#!/usr/bin/env bash
# Builds static Qt for 64-bit Windows from Debian's qt6-base source package, the same version
# as the host's Qt tools, into the cache outside the clone. The cache folder is named after the
# version and a hash of the options and the toolchain, so a change of either rebuilds it.
# Prints the install prefix.
# Usage: qt.sh TOOLCHAIN_FILE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/cache.sh"
toolchain=$1

options=(-xplatform win32-g++ -qt-host-path /usr -static -release
  -nomake examples -nomake tests -no-opengl -no-dbus
  -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
  -no-feature-xml -no-feature-tabletevent)

build() {
  local src=$1 prefix=$2 work=$3
  mkdir -p "$work/build"
  (
    cd "$work/build"
    "$src/configure" "${options[@]}" -prefix "$prefix" -- \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    cmake --build . --parallel "${ZVONAR_JOBS:-8}"
    cmake --install .
  )
}

key=$( (echo "${options[*]}"; cat "$toolchain") | sha256sum | cut -c1-12)
cached_build qt qt6-base "$(dpkg-query -W -f='${Version}' qt6-base-dev)" "$key" build
