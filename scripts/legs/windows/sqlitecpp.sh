#!/usr/bin/env bash
# Builds SQLiteCpp with the SQLite amalgamation its source bundles, static, for 64-bit Windows
# from Debian's sqlitecpp source package, into the cache beside Qt. Prints the install prefix.
# Usage: sqlitecpp.sh TOOLCHAIN_FILE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/cache.sh"
toolchain=$1

options=(-DSQLITECPP_INTERNAL_SQLITE=ON -DSQLITECPP_RUN_CPPLINT=OFF -DSQLITECPP_RUN_CPPCHECK=OFF
  -DSQLITECPP_BUILD_TESTS=OFF -DSQLITECPP_BUILD_EXAMPLES=OFF -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_BUILD_TYPE=Release)

build() {
  local src=$1 prefix=$2 work=$3
  [ -e "$src/sqlite3/sqlite3.c" ] || { echo "sqlitecpp: no bundled sqlite3.c in $src"; exit 1; }
  cmake_install "$src" "$prefix" "$work" "$toolchain" "${options[@]}"
}

key=$( (echo "${options[*]}"; cat "$toolchain") | sha256sum | cut -c1-12)
cached_build sqlitecpp sqlitecpp "$(dpkg-query -W -f='${Version}' libsqlitecpp-dev)" "$key" build
