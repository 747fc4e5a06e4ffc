#!/usr/bin/env bash
# Builds libmodbus, static, for 64-bit Windows from Debian's libmodbus source package with
# the mingw-w64 compilers the toolchain file names, into the cache beside Qt. Prints the
# install prefix. A program linking it links ws2_32 too.
# Usage: libmodbus.sh TOOLCHAIN_FILE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/cache.sh"
toolchain=$1
triplet=$(sed -n 's/^set(MINGW_TRIPLET \(.*\))$/\1/p' "$toolchain")
[ -n "$triplet" ] || { echo "libmodbus: no MINGW_TRIPLET in $toolchain" >&2; exit 1; }

options=(--host="$triplet" --enable-static --disable-shared --disable-tests)

build() {
  local src=$1 prefix=$2
  cd "$src"
  [ -x configure ] || autoreconf -fi
  CC=$triplet-gcc-posix ./configure "${options[@]}" --prefix="$prefix"
  make -C src -j"${ZVONAR_JOBS:-8}"
  make -C src install
}

key=$( (echo "${options[*]}"; cat "$toolchain" "${BASH_SOURCE[0]}") | sha256sum | cut -c1-12)
cached_build libmodbus libmodbus "$(dpkg-query -W -f='${Version}' libmodbus-dev)" "$key" build
