#!/usr/bin/env bash
# Under Wine with Russian time settings the simulator rings a slot at 8:30:00 from 8:30:00 to
# 8:30:01 and one at 13:15:00 from 13:15:00 to 13:15:10: before 10:00 the time text is one
# character shorter, so the stop tick's seventh character comes nine seconds sooner.
# Usage: sim_rings_test.sh ZVONAR-SIM-AT ZVONAR-NEWDB
set -euo pipefail
sim=$1
newdb=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "${BASH_SOURCE[0]}")/wine_russian.sh"
russian_time_settings

# One database per run: the first timetable, every slot silent but the one under test.
run() {
  local folder=$work/$1 slot=$2 start=$3 seconds=$4
  mkdir -p "$folder"
  (cd "$folder" && wine "$newdb" >/dev/null)
  local silent
  silent=$(seq -s, 1 40 | sed -E 's/([0-9]+)/r\1=0/g')
  sqlite3 "$folder/Baza.db" "UPDATE vkl SET $silent, r1=1; UPDATE zvon SET z1='$slot';"
  (cd "$folder" && timeout "$seconds" wine "$sim" "$start" >raw.txt 2>err.txt || true)
  tr -d '\r' <"$folder/raw.txt" >"$folder/out.txt"  # Windows ends its lines with CR LF
}
run morning 8:30:00 8:29:57 7 &
run afternoon 13:15:00 13:14:57 16 &
wait

check() {
  local name=$1 on=$2 off=$3 out=$work/$1/out.txt
  grep -E '^[0-9:.]+ \$3BC' "$out" | tail -2
  if [ "$(grep -c -E "^$on\.[0-9]{3} \\\$3BC 0x00 -> 0x04\$" "$out")" -eq 1 ] &&
    [ "$(grep -c -E "^$off\.[0-9]{3} \\\$3BC 0x04 -> 0x00\$" "$out")" -eq 1 ]; then
    echo "$name: rang from $on to $off"
    return 0
  fi
  echo "$name: expected one ring from $on to $off on \$3BC; got:" >&2
  cat "$out" "$work/$1/err.txt" >&2
  return 1
}
status=0
check morning 08:30:00 08:30:01 || status=1
check afternoon 13:15:00 13:15:10 || status=1
exit $status
