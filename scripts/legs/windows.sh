#!/usr/bin/env bash
# The Windows leg: cross-builds the whole program and its tests for 64-bit Windows with
# mingw-w64 against a static Qt built from Debian's sources, and runs the tests under Wine
# through ctest, the stand-in driver's end-to-end tests among them.
# Qt, SQLiteCpp, hidapi and libmodbus for the target are kept in
# ${XDG_CACHE_HOME:-~/.cache}/zvonar/; everything else lives in build-windows/ (or
# $ZVONAR_WINDOWS_BUILD_DIR): GoogleTest for the target, the Wine prefix, Wine's temporary
# files and the build itself, the executables in app/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=${ZVONAR_WINDOWS_BUILD_DIR:-$top/build-windows}
toolchain=$top/cmake/mingw-w64-x86_64.cmake
export ZVONAR_JOBS=${ZVONAR_JOBS:-8}

. "$top/scripts/legs/windows/step.sh"

step setup "$top/scripts/setup" windows
qt=$(step qt "$top/scripts/legs/windows/qt.sh" "$toolchain")
sqlitecpp=$(step sqlitecpp "$top/scripts/legs/windows/sqlitecpp.sh" "$toolchain")
hidapi=$(step hidapi "$top/scripts/legs/windows/hidapi.sh" "$toolchain")
libmodbus=$(step libmodbus "$top/scripts/legs/windows/libmodbus.sh" "$toolchain")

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
# A display of the leg's own, there before Wine's desktop starts: without one Wine makes no
# top-level window, and the system's announcements go to top-level windows.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$out/tmp/display" 2>/dev/null &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  [ -s "$out/tmp/display" ] && break
  sleep 0.1
done
[ -s "$out/tmp/display" ] || { echo "windows: step 'display' failed: Xvfb gave no display" >&2; exit 1; }
DISPLAY=:$(cat "$out/tmp/display")
export DISPLAY

# GoogleTest built for the target from Debian's sources, static.
gtest=$out/googletest
build_gtest() {
  [ -e "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ] && return
  cmake -S /usr/src/googletest -B "$gtest/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
  cmake --build "$gtest/build" --target install -j"$ZVONAR_JOBS" >/dev/null
}
step googletest build_gtest

# The prefix first, then the persistent server: the other order breaks service starts.
make_prefix() {
  [ -e "$WINEPREFIX/.made" ] && return
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.made"
}
step prefix make_prefix
start_session() {
  # Liberation, the stand-ins of the window fonts, among the system's fonts: the offscreen
  # platform of the window tests reads its fonts from that folder.
  cp /usr/share/fonts/truetype/liberation2/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  wineserver -p
  # Wine's own services start with the session's first program and keep its output open; let
  # that be this one, or ctest waits on them for its tests' output to end.
  wineboot </dev/null >/dev/null 2>&1
}
step session start_session

# Qt's own toolchain file puts its prefix on the search path and loads ours after it.
build=$out
configure() {
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVONAR_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr \
    -DSQLiteCpp_DIR="$sqlitecpp/lib/cmake/SQLiteCpp" -Dhidapi_DIR="$hidapi/lib/cmake/hidapi" \
    -DZVONAR_MODBUS_PREFIX="$libmodbus" \
    -DCMAKE_CROSSCOMPILING_EMULATOR=wine -DGTest_DIR="$gtest/install/lib/cmake/GTest" >/dev/null
}
step configure configure
step build cmake --build "$build" -j"$ZVONAR_JOBS"
step tests ctest --test-dir "$build" --output-on-failure -j"$ZVONAR_JOBS"

# The windows as Windows draws them under Wine, for the documentation. Wine does not hand
# QT_QPA_PLATFORM on to the program, so the platform goes on the command line.
pictures() {
  local folder=$out/pictures
  rm -rf "$folder"
  mkdir -p "$folder"
  wine "$build/app/zvonar-render.exe" -platform windows "$(winepath -w "$folder")" >/dev/null
  local differ=() drawn name
  # Every window the tool draws, so that a window added to it is checked too.
  for drawn in "$folder"/*.png; do
    [ -e "$drawn" ] || { echo "windows: zvonar-render.exe drew no picture" >&2; return 1; }
    name=windows-$(basename "$drawn")
    mv "$drawn" "$folder/$name"
    if [ ! -e "$top/docs/images/$name" ]; then
      echo "windows: $name is drawn but not in docs/images" >&2
      differ+=("$name")
    elif ! cmp -s "$folder/$name" "$top/docs/images/$name"; then
      echo "windows: docs/images/$name differs from what the build draws" >&2
      differ+=("$name")
    fi
  done
  # The committed pictures are the documentation's: they must be what this build draws, and
  # one the build no longer draws would show a window that is gone.
  for drawn in "$top"/docs/images/windows-*.png; do
    name=$(basename "$drawn")
    [ -e "$folder/$name" ] || {
      echo "windows: docs/images/$name is not drawn by the build any more; remove it" >&2
      return 1
    }
  done
  if [ "${#differ[@]}" -gt 0 ]; then
    echo "windows: look at $folder and copy ${differ[*]} into docs/images if they are right" >&2
    return 1
  fi
}
step pictures pictures
step installer "$top/tests/windows/installer_test.sh" "$build"
