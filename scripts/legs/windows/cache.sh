# shellcheck shell=bash
# Sourced by the build scripts of this folder: a build from a Debian source package into the
# cache outside the clone, ${XDG_CACHE_HOME:-~/.cache}/zvonar/, made once per key.
#
# cached_build NAME PACKAGE VERSION KEY BUILD
# Unless NAME-VERSION-win64-KEY is complete in the cache, fetches PACKAGE=VERSION into a fresh
# work folder and runs `BUILD SOURCE-FOLDER PREFIX WORK-FOLDER` with its output in a log.
# Prints the prefix.
cache_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

cached_build() {
  local name=$1 package=$2 version=$3 key=$4 build=$5
  local cache=${XDG_CACHE_HOME:-$HOME/.cache}/zvonar
  local prefix=$cache/$name-$version-win64-$key
  if [ ! -e "$prefix/.done" ]; then
    local work=$cache/work-$name-$key log=$cache/$name-$key.log src
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    (cd "$work" && "$cache_scripts/sources.sh" "$package=$version") || {
      echo "$name: fetching Debian's source package $package=$version failed" >&2
      exit 1
    }
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
    [ -n "$src" ] || { echo "$name: no $package-* folder in the fetched source" >&2; exit 1; }
    # errexit inside the build too: called from a condition, it would go on past a failure.
    local status=0
    set +e
    (
      set -e
      "$build" "$src" "$prefix" "$work"
    ) >"$log" 2>&1
    status=$?
    set -e
    if [ "$status" -ne 0 ]; then
      tail -n 60 "$log" >&2
      echo "$name: the build failed; its whole output is in $log" >&2
      exit 1
    fi
    rm -rf "$work"
    touch "$prefix/.done"
  fi
  echo "$prefix"
}

# cmake_install SOURCE-FOLDER PREFIX WORK-FOLDER TOOLCHAIN OPTION...
# A CMake project's build with the toolchain file and the options, installed into PREFIX.
cmake_install() {
  local src=$1 prefix=$2 work=$3 toolchain=$4
  shift 4
  cmake -S "$src" -B "$work/build" -G Ninja "$@" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix"
  cmake --build "$work/build" --parallel "${ZVONAR_JOBS:-8}"
  cmake --install "$work/build"
}
