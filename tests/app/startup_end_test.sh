#!/usr/bin/env bash
# A shutdown while the start-up waits in a box: the box closes and the program ends with
# status 0, without a write to the port or to the timetable file. The boxes are those of a
# missing and of a damaged Baza.db, of a port that cannot be reached (the relay program with
# no board) and of a second copy. Each case gets a different one of the three signals.
# Usage: startup_end_test.sh ZVONAR-SIM ZVONAR-NEWDB [ZVONAR-RELAY]
set -uo pipefail
sim=$1
newdb=$2
relay=${3-}
work=$(mktemp -d)
pids=()
trap 'kill -KILL "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C QT_QPA_PLATFORM=offscreen
failed=0

# NAME PROGRAM SIGNAL: starts PROGRAM in folder NAME, checks that it still waits 3 s later
# (its box open: the start-up has nothing else to wait on, and an end request made before the
# loop would have ended it by then), sends SIGNAL and expects status 0 within 5 s and the
# folder's Baza.db as it was.
signal_in_box() {
  local name=$1 program=$2 signal=$3
  local folder=$work/$name
  local before
  before=$(cd "$folder" && sha256sum Baza.db 2>/dev/null || echo none)
  (cd "$folder" && exec "$program") >"$folder.out" 2>"$folder.err" &
  local pid=$!
  pids+=("$pid")
  sleep 3
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$name: ended before the signal, no box was open" >&2
    cat "$folder.out" "$folder.err" >&2
    failed=1
    return
  fi
  kill -s "$signal" "$pid"
  local status=
  for _ in $(seq 50); do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      break
    fi
    sleep 0.1
  done
  if [ -z "$status" ]; then
    echo "$name: still running 5 s after SIG$signal" >&2
    kill -KILL "$pid"
    failed=1
    return
  fi
  local after
  after=$(cd "$folder" && sha256sum Baza.db 2>/dev/null || echo none)
  if [ "$status" -ne 0 ]; then
    echo "$name: SIG$signal in the box, status $status" >&2
    cat "$folder.err" >&2
    failed=1
  elif grep -q -E '\$(3BC|378|278)' "$folder.out"; then
    echo "$name: the port was written after SIG$signal:" >&2
    cat "$folder.out" >&2
    failed=1
  elif [ "$before" != "$after" ]; then
    echo "$name: Baza.db changed ($before -> $after)" >&2
    failed=1
  else
    echo "$name: SIG$signal in the box ended the program, status 0, nothing written"
  fi
}

mkdir "$work/missing" "$work/damaged" "$work/port" "$work/second"
head -c 4096 /dev/urandom >"$work/damaged/Baza.db"
(cd "$work/port" && "$newdb" >/dev/null)
(cd "$work/second" && "$newdb" >/dev/null)

signal_in_box missing "$sim" TERM
signal_in_box damaged "$sim" INT
if [ -n "$relay" ]; then
  signal_in_box port "$relay" HUP
fi

# The second copy's box, while the first copy runs on the same folder.
(cd "$work/second" && exec "$sim") >"$work/first.out" 2>"$work/first.err" &
first=$!
pids+=("$first")
for _ in $(seq 150); do
  grep -q -E '^[0-9:.]+ \$278 ' "$work/first.out" && break  # its presence tests are done
  sleep 0.1
done
signal_in_box second "$sim" TERM
kill -0 "$first" 2>/dev/null || { echo "the first copy ended with the second" >&2; failed=1; }
kill -TERM "$first"
wait "$first" 2>/dev/null

exit "$failed"
