#!/usr/bin/env bash
# Builds the fuzzers with clang, libFuzzer, AddressSanitizer and UBSan in build-fuzz/ and
# runs each for a fixed time (ZVONAR_FUZZ_SECONDS, 30 by default) from the seed corpus.
# A crash, a sanitizer report or a leak fails the leg.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${ZVONAR_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${ZVONAR_FUZZ_SECONDS:-30}
"$top/scripts/setup" proof

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DZVONAR_WERROR=ON -DZVONAR_HARDWARE_TEST=OFF -DZVONAR_FUZZ=ON >/dev/null
mapfile -t fuzzers < <(cd "$top/tests/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$build" --target "${fuzzers[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
pids=()
for fuzzer in "${fuzzers[@]}"; do
  work="$build/fuzz-run/$fuzzer"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
  (cd "$work" && "$build/tests/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -print_final_stats=1 corpus "$top/tests/fuzz/corpus/$fuzzer" \
     >log 2>&1) &
  pids+=("$!")
done
status=0
for i in "${!fuzzers[@]}"; do
  fuzzer=${fuzzers[$i]}
  log="$build/fuzz-run/$fuzzer/log"
  if wait "${pids[$i]}"; then
    echo "fuzz: $fuzzer clean: $(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}') runs in ${seconds} s"
  else
    echo "fuzz: $fuzzer FAILED"
    tail -60 "$log"
    status=1
  fi
done
exit $status
