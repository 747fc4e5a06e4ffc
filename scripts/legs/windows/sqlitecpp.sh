#!/usr/bin/env bash
# Builds SQLiteCpp with the SQLite amalgamation its source bundles, static, for 64-bit Windows
# from Debian's sqlitecpp source package, into the cache beside Qt. Prints the install prefix.
# Usage: sqlitecpp.sh TOOLCHAIN_FILE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
toolchain=$1

version=$(dpkg-query -W -f='${Version}' libsqlitecpp-dev)
options=(-DSQLITECPP_INTERNAL_SQLITE=ON -DSQLITECPP_RUN_CPPLINT=OFF -DSQLITECPP_RUN_CPPCHECK=OFF
  -DSQLITECPP_BUILD_TESTS=OFF -DSQLITECPP_BUILD_EXAMPLES=OFF -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_BUILD_TYPE=Release)
key=$( (echo "${options[*]}"; cat "$toolchain") | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zvonar
prefix=$cache/sqlitecpp-$version-win64-$key

if [ ! -e "$prefix/.done" ]; then
  work=$cache/work-sqlitecpp-$key
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  (cd "$work" && "$here/sources.sh" "sqlitecpp=$version")
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'sqlitecpp-*' | head -n 1)
  [ -e "$src/sqlite3/sqlite3.c" ] || { echo "sqlitecpp: no bundled sqlite3.c in $src" >&2; exit 1; }
  {
    cmake -S "$src" -B "$work/build" -G Ninja "${options[@]}" \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix"
    cmake --build "$work/build" --parallel "${ZVONAR_JOBS:-8}"
    cmake --install "$work/build"
  } >"$cache/sqlitecpp-$key.log" 2>&1 || { tail -n 40 "$cache/sqlitecpp-$key.log" >&2; exit 1; }
  rm -rf "$work"
  touch "$prefix/.done"
fi
echo "$prefix"
