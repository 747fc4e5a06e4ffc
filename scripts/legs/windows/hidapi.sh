#!/usr/bin/env bash
# Builds hidapi's Windows backend, static, for 64-bit Windows from Debian's hidapi source
# package, into the cache beside Qt. Prints the install prefix.
# Usage: hidapi.sh TOOLCHAIN_FILE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/cache.sh"
toolchain=$1

options=(-DBUILD_SHARED_LIBS=OFF -DHIDAPI_BUILD_HIDTEST=OFF -DHIDAPI_WITH_TESTS=OFF
  -DCMAKE_BUILD_TYPE=Release)

build() {
  local src=$1 prefix=$2 work=$3
  [ -e "$src/windows/hid.c" ] || { echo "hidapi: no Windows backend in $src"; exit 1; }
  cmake_install "$src" "$prefix" "$work" "$toolchain" "${options[@]}"
}

key=$( (echo "${options[*]}"; cat "$toolchain" "${BASH_SOURCE[0]}") | sha256sum | cut -c1-12)
cached_build hidapi hidapi "$(dpkg-query -W -f='${Version}' libhidapi-dev)" "$key" build
