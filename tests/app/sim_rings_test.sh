#!/usr/bin/env bash
# The simulator, started under a faked clock a little before the first lesson of a new
# database, switches D2 of the selected port on at the lesson's second and off at the next
# stop tick. Usage: sim_rings_test.sh ZVONAR-SIM ZVONAR-NEWDB
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/faked_sim.sh"
sim=$1
newdb=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C QT_QPA_PLATFORM=offscreen
"$newdb" >/dev/null

# C locale: 08:00:00 is an 8-character text, so its ring ends at 08:00:10.
run_faked_sim "$sim" "2024-03-05 07:59:55" '^08:00:10\.[0-9]{3} ' 20
on=$(grep -c -E '^08:00:00\.[0-9]{3} \$3BC 0x00 -> 0x04$' out.txt || true)
off=$(grep -c -E '^08:00:10\.[0-9]{3} \$3BC 0x04 -> 0x00$' out.txt || true)
if [ "$on" -eq 1 ] && [ "$off" -eq 1 ]; then
  echo "rang at 08:00:00 and stopped at 08:00:10"
  exit 0
fi
echo "expected one ring from 08:00:00 to 08:00:10 on \$3BC; got:" >&2
cat out.txt err.txt >&2
exit 1
