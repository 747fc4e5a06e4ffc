#!/usr/bin/env bash
# The simulator's ends under Wine: while it rings, a second copy on the same data folder
# touches no port, and the end of the session (WM_ENDSESSION) clears D2 at once, before the
# ring's own stop tick, with exit status 0.
# Usage: sim_ends_test.sh ZVONAR-SIM-AT ZVONAR-NEWDB END-SESSION
set -euo pipefail
sim=$1
newdb=$2
end_session=$3
. "$(dirname "${BASH_SOURCE[0]}")/wine_russian.sh"
russian_time_settings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "simulator's ends: $*" >&2
  cat first.txt second.txt >&2 2>/dev/null || true
  exit 1
}

wine "$newdb" >/dev/null
silent=$(seq -s, 1 40 | sed -E 's/([0-9]+)/r\1=0/g')
sqlite3 Baza.db "UPDATE vkl SET $silent, r1=1; UPDATE zvon SET z1='13:15:20';"

# The ring runs from 13:15:20 to its stop tick, the next tens digit 1 of the seconds: 13:16:10.
timeout 40 wine "$sim" 13:15:18 >first.raw 2>first.err &
first=$!
sleep 3
# The second copy's refusal waits in its message box; it is ended after a while.
timeout 3 wine "$sim" 13:15:21 >second.raw 2>&1 || true
wine "$end_session"
status=0
wait "$first" || status=$?
tr -d '\r' <first.raw >first.txt
tr -d '\r' <second.raw >second.txt

grep -q -E '^13:15:20\.[0-9]{3} \$3BC 0x00 -> 0x04$' first.txt || fail "no ring at 13:15:20"
released=$(grep -E '^13:15:[2-5][0-9]\.[0-9]{3} \$3BC 0x04 -> 0x00$' first.txt || true)
[ -n "$released" ] || fail "D2 not cleared before the stop tick"
[ "$status" -eq 0 ] || fail "the end of the session ended it with status $status"
! grep -q -E '^[0-9:.]+ \$' second.txt || fail "the second copy touched a port"
echo "rang at 13:15:20, released at ${released%% *} by the end of the session, status 0;" \
  "the second copy touched no port"
