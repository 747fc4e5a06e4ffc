#!/usr/bin/env bash
# The simulator over a week plan without bells on Sundays, started under a faked clock late
# on a Sunday: the Sunday slot stays silent, the slot just after midnight rings on Monday.
# Usage: sim_week_test.sh ZVONAR-SIM ZVONAR-NEWDB
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/faked_sim.sh"
sim=$1
newdb=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C QT_QPA_PLATFORM=offscreen
"$newdb" >/dev/null
# Two slots around midnight in timetable 1; Sunday rings none, every other day timetable 1.
sqlite3 Baza.db "UPDATE zvon SET z39 = '23:59:58', z40 = '00:00:03'; UPDATE vkl SET r39 = 1, r40 = 1;
  CREATE TABLE nedelya (den INTEGER PRIMARY KEY, raspisanie INTEGER);
  INSERT INTO nedelya VALUES (1, 1), (2, 1), (3, 1), (4, 1), (5, 1), (6, 1), (7, NULL);"

run_faked_sim "$sim" "2024-03-10 23:59:55" '^00:00:1[0-9]\.[0-9]{3} ' 26
sunday=$(grep -c -E '^23:59:.* -> 0x04$' out.txt || true)
on=$(grep -c -E '^00:00:03\.[0-9]{3} \$3BC 0x00 -> 0x04$' out.txt || true)
off=$(grep -c -E '^00:00:10\.[0-9]{3} \$3BC 0x04 -> 0x00$' out.txt || true)
if [ "$sunday" -eq 0 ] && [ "$on" -eq 1 ] && [ "$off" -eq 1 ]; then
  echo "silent on Sunday, rang on Monday from 00:00:03 to 00:00:10"
  exit 0
fi
echo "expected no ring before midnight and one from 00:00:03 to 00:00:10 on \$3BC; got:" >&2
cat out.txt err.txt >&2
exit 1
