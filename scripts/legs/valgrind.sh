#!/usr/bin/env bash
# Runs the store's, the port library's and the relay platforms' tests under valgrind memcheck; any error or
# definitely lost block fails. Uses the main build (scripts/build has made it).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${ZVONAR_BUILD_DIR:-$top/build}
"$top/scripts/setup" proof
for suite in tests/schedule/schedule_tests tests/lptio/lptio_tests tests/relay/relay_tests; do
  valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --error-exitcode=99 --quiet "$build/$suite" --gtest_brief=1
  echo "valgrind: $(basename "$suite") clean"
done
