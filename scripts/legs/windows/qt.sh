#!/usr/bin/env bash
# Builds static Qt for 64-bit Windows from Debian's qt6-base source package, the same version
# as the host's Qt tools, into a cache outside the clone. The cache folder is named after the
# version and a hash of the options and the toolchain, so a change of either rebuilds it.
# Prints the install prefix on its last line.
# Usage: qt.sh TOOLCHAIN_FILE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
toolchain=$1
jobs=${ZVONAR_JOBS:-8}

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
options=(-xplatform win32-g++ -qt-host-path /usr -static -release
  -nomake examples -nomake tests -no-opengl -no-dbus
  -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
  -no-feature-xml -no-feature-tabletevent)
key=$( (echo "${options[*]}"; cat "$toolchain") | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zvonar
prefix=$cache/qt-$version-win64-$key

if [ ! -e "$prefix/.done" ]; then
  work=$cache/work-qt-$key
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  (cd "$work" && "$here/sources.sh" "qt6-base=$version")
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
  mkdir -p "$work/build"
  (
    cd "$work/build"
    "$src/configure" "${options[@]}" -prefix "$prefix" -- \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    cmake --build . --parallel "$jobs"
    cmake --install .
  ) >"$cache/qt-$key.log" 2>&1 || { tail -n 60 "$cache/qt-$key.log" >&2; exit 1; }
  rm -rf "$work"
  touch "$prefix/.done"
fi
echo "$prefix"
