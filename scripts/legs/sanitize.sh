#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UBSan in build-asan/ and runs it,
# the window tests included, offscreen. Any report fails the run. The emulated-PC hardware
# test and the Windows tests have legs of their own and are left out here.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${ZVONAR_ASAN_BUILD_DIR:-$top/build-asan}

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVONAR_WERROR=ON \
  -DZVONAR_HARDWARE_TEST=OFF \
  -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
# verify_asan_link_order=0: the simulator's end-to-end test runs under faketime, whose
# LD_PRELOAD library (time calls only, no allocator) then stands before the ASan runtime.
# intercept_strndup=0: libxkbcommon-x11 strndup()s keymap names out of X replies that are
# not NUL-terminated, within the length it passes; ASan's wrapper reads past them anyway.
# Only the simulator's lost-display end runs on a real X server (Xvfb).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:verify_asan_link_order=0:intercept_strndup=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
# ui_window_manager runs the window tests again on X11, where Qt's session-bus attempt leaves
# a libdbus buffer behind; the same tests run offscreen here.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600 \
  -E '^(hardware|windows)[.]|^ui_window_manager$'
