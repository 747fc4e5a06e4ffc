#!/usr/bin/env bash
# zvonar.exe end to end on the stand-in driver behind Wine's service manager: started beside
# LPTWDMIO.SYS on a machine where the driver is not registered yet, it registers the service
# "lptwdmio" from its own folder, opens the device, and rings a slot through DeviceIoControl
# (seen by a probe reading the port through the driver); meanwhile the same start-up from
# another data folder is refused, and once the program has ended it lists the ports whose
# presence test passes: $378 and $278.
# Usage: zvonar_driver_test.sh ZVONAR BELL-PROBE PORT-LIST NEWDB LPTWDMIO.SYS
set -euo pipefail
zvonar=$1
probe=$2
port_list=$3
newdb=$4
driver=$5
. "$(dirname "${BASH_SOURCE[0]}")/wine_russian.sh"
russian_time_settings

work=$(mktemp -d)
remove_service() {
  wine sc stop lptwdmio >/dev/null 2>&1 || true
  wine sc delete lptwdmio >/dev/null 2>&1 || true
}
trap 'remove_service; rm -rf "$work"' EXIT
remove_service
fail() {
  echo "zvonar on the driver: $*" >&2
  exit 1
}

cp "$zvonar" "$port_list" "$driver" "$work/"
cd "$work"
wine "$newdb" >/dev/null
# Every slot rings, at the 40 seconds from 10 s from now on in the Russian time text: the
# first of them after the start-up, however long that takes under load, rings.
now=$(date +%s)
times=""
flags=""
for k in $(seq 1 40); do
  times+="${times:+, }z$k='$(date -d "@$((now + 9 + k))" +%-H:%M:%S)'"
  flags+="${flags:+, }r$k=1"
done
sqlite3 Baza.db "UPDATE vkl SET $flags; UPDATE zvon SET $times;"
slot="$(date -d "@$((now + 10))" +%-H:%M:%S) on"

timeout 90 wine "./$(basename "$zvonar")" >zvonar.txt 2>&1 &
program=$!
timeout 90 wine "$probe" 80 | tr -d '\r' >probe.txt || true
# While it drives the ports, a second copy from another data folder is refused before it
# touches them: its start-up lists no ports (the refusal waits in its box until it is ended).
mkdir other
cp Baza.db other/
(cd other && timeout 10 wine "../$(basename "$port_list")" | tr -d '\r' >../refused.txt) || true
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
echo "slots from $slot: $(cat probe.txt)"
grep -q '^rang for' probe.txt || fail "no ring through the driver: $(cat probe.txt zvonar.txt)"
! grep -q '^ports:' refused.txt ||
  fail "a second copy from another data folder started on the driven ports: $(cat refused.txt)"

# Wine's sc has no "qc": the service's registration is read from the registry.
registration=$(wine reg query 'HKLM\System\CurrentControlSet\Services\lptwdmio' /v ImagePath |
  tr -d '\r' || true)
folder=$(winepath -w "$work")
grep -q -i -F "$folder\\LPTWDMIO.SYS" <<<"$registration" ||
  fail "the service is not registered from the program's folder: $registration"

timeout 30 wine "./$(basename "$port_list")" | tr -d '\r' >ports.txt || true
echo "$(cat ports.txt)"
grep -q -x 'ports: \$378 \$278' ports.txt || fail "expected the ports \$378 \$278; got $(cat ports.txt)"
