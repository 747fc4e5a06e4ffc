#!/usr/bin/env bash
# The Windows leg: cross-builds the port library and its tests with mingw-w64 and runs them
# under Wine through ctest, the stand-in driver's end-to-end test among them.
# Everything it makes lives in build-windows/ (or $ZVONAR_WINDOWS_BUILD_DIR): GoogleTest for
# the target, the Wine prefix, Wine's temporary files and the build itself.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=${ZVONAR_WINDOWS_BUILD_DIR:-$top/build-windows}
toolchain=$top/cmake/mingw-w64-x86_64.cmake

"$top/scripts/setup" windows

mkdir -p "$out/tmp"
out=$(cd "$out" && pwd)
# Wine's server socket lives under TMPDIR: every wine call of the leg must see the same one.
export TMPDIR=$out/tmp
export WINEPREFIX=$out/wineprefix
export WINEDEBUG=-all
# No Mono and no Gecko: there is nothing to fetch them from, and nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# A server left by a run that was killed would hold an old state of the prefix.
wineserver -k 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT

# GoogleTest built for the target from Debian's sources, static.
gtest=$out/googletest
if [ ! -e "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$gtest/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
  cmake --build "$gtest/build" --target install >/dev/null
fi

# The prefix first, then the persistent server: the other order breaks service starts.
if [ ! -e "$WINEPREFIX/.made" ]; then
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.made"
fi
wineserver -p
# Wine's own services start with the session's first program and keep its output open; let
# that be this one, or ctest waits on them for its tests' output to end.
wineboot </dev/null >/dev/null 2>&1

build=$out/lptio
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVONAR_WERROR=ON \
  -DZVONAR_LPTIO_ONLY=ON -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=wine -DGTest_DIR="$gtest/install/lib/cmake/GTest" >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
