#!/usr/bin/env bash
# The simulator, stopped (SIGSTOP, as a stalled machine stands still) for 12 s across the
# first lesson of a new database and then resumed, rings that lesson at once and ends the
# late ring at the next stop second. Usage: sim_stall_test.sh ZVONAR-SIM ZVONAR-NEWDB
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/faked_clock.sh"
sim=$1
newdb=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C QT_QPA_PLATFORM=offscreen
"$newdb" >/dev/null

# The faked clock starts at 07:59:45 and runs on in real time, through the stop as well.
faked_clock "2024-03-05 07:59:45" "$sim" >out.txt 2>err.txt &
pid=$!
# Stopped at 07:59:58, resumed at 08:00:10, a stop second of the C locale's 08:00:00.
sleep 13
kill -STOP "$pid"
sleep 12
kill -CONT "$pid"
sleep 4
kill -TERM "$pid"
wait "$pid" || true
pid=

grep -E '^[0-9:.]+ \$' out.txt | tail -4
on=$(grep -E '^[0-9:.]+ \$3BC 0x00 -> 0x04$' out.txt | head -1 | cut -d' ' -f1)
off=$(grep -E '^[0-9:.]+ \$3BC 0x04 -> 0x00$' out.txt | head -1 | cut -d' ' -f1)
# At once: within about a second of the resume (the faked clock starts with the process, a
# little after the shell's count), and ended a second or two later.
if [[ $on =~ ^08:00:(09|10|11)\. ]] && [[ $off > $on ]] && [[ $off < 08:00:14 ]]; then
  echo "stalled across 08:00:00, rang late from $on to $off"
  exit 0
fi
echo "expected a late ring of 08:00:00 right after the resume at 08:00:10; got:" >&2
cat out.txt err.txt >&2
exit 1
