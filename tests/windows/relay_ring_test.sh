#!/usr/bin/env bash
# zvonar-relay.exe under Wine on a stand-in relay board of one kind:
#   serial      a USB-serial board at COM5, which Wine maps to a pseudo-terminal
#   modbus-rtu  a Modbus RTU board at COM5, the same way
#   modbus-tcp  a Modbus TCP board on 127.0.0.1, at a port the system picks
# A slot switches channel 1 on at its second and off at its stop tick; a second slot is
# switched off by the end of the session, before its own stop tick.
# Usage: relay_ring_test.sh KIND ZVONAR-RELAY NEWDB END-SESSION
set -euo pipefail
kind=$1
relay=$2
newdb=$3
end_session=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine_russian.sh"
russian_time_settings

work=$(mktemp -d)
com5=$WINEPREFIX/dosdevices/com5
board=""
cleanup() {
  [ -z "$board" ] || kill "$board" 2>/dev/null || true
  rm -f "$com5"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "zvonar-relay on a $kind board: $*" >&2
  cat "$work/board.txt" "$work/relay.txt" >&2 2>/dev/null || true
  exit 1
}
cd "$work"

# -B: no bytecode of the stand-ins left in the source tree.
case $kind in
  serial) python3 -B "$here/serial_board_standin.py" "$com5" >board.txt & ;;
  modbus-rtu) python3 -B "$here/modbus_board_standin.py" rtu "$com5" >board.txt & ;;
  modbus-tcp) python3 -B "$here/modbus_board_standin.py" tcp >board.txt & ;;
  *) fail "no such kind" ;;
esac
board=$!
for _ in $(seq 1 50); do
  grep -q '^ready' board.txt 2>/dev/null && break
  sleep 0.1
done
grep -q '^ready' board.txt || fail "the stand-in board did not start"
case $kind in
  serial) conf='serial = COM5' name='COM5' ;;
  modbus-rtu) conf='modbus = COM5 9600 8N1 address 1' name='COM5 9600 8N1 address 1' ;;
  modbus-tcp)
    port=$(awk '/^ready/ { print $2; exit }' board.txt)
    conf="modbus-tcp = 127.0.0.1:$port unit 1" name="127.0.0.1:$port unit 1"
    ;;
esac

# The ring stops at the first second whose time text has a 1 as its seventh character: the
# seconds' units before 10:00, their tens after. A slot at such a second stops in its own
# tick, so the slots here are at others.
time_text() { date -d "@$1" +%-H:%M:%S; }
stop_tick() {
  local t=$1
  until [ "$(time_text "$t" | cut -c7)" = 1 ]; do t=$((t + 1)); done
  echo "$t"
}
# A slot from the given second on whose ring lasts at least 4 s and at most the given bound.
slot_from() {
  local t=$1 longest=$2
  while [ $(($(stop_tick "$t") - t)) -lt 4 ] || [ $(($(stop_tick "$t") - t)) -gt "$longest" ]; do
    t=$((t + 1))
  done
  echo "$t"
}
# The first slot from 12 s on (start-up under load) with a short ring; the second once the
# first is over, its ring to be cut short by the end of the session.
first=$(slot_from $(($(date +%s) + 12)) 10)
first_stop=$(stop_tick "$first")
second=$(slot_from $((first_stop + 2)) 60)
second_stop=$(stop_tick "$second")

wine "$newdb" >/dev/null
silent=$(seq -s, 3 40 | sed -E 's/([0-9]+)/r\1=0/g')
sqlite3 Baza.db "UPDATE vkl SET $silent, r1=1, r2=1;
  UPDATE zvon SET z1='$(time_text "$first")', z2='$(time_text "$second")';"
printf '%s\nchannel = 1\n' "$conf" >relay.conf

timeout 120 wine "$relay" >relay.raw 2>&1 &
program=$!
# The second ring is on for a second, then the session ends.
while [ "$(date +%s)" -lt $((second + 2)) ]; do sleep 0.2; done
wine "$end_session"
status=0
wait "$program" || status=$?
sleep 0.5
tr -d '\r' <relay.raw >relay.txt

on_at() { grep -c -E "^$(time_text "$1")\.[0-9]{3} 1 1$" board.txt || true; }
off_at() { grep -c -E "^$(time_text "$1")\.[0-9]{3} 1 0$" board.txt || true; }
grep -q -F "$name" relay.txt || fail "the board $name is not named at start"
[ "$(on_at "$first")" -eq 1 ] || fail "no on at $(time_text "$first")"
[ "$(off_at "$first_stop")" -eq 1 ] || fail "no off at the stop tick $(time_text "$first_stop")"
[ "$(on_at "$second")" -eq 1 ] || fail "no on at $(time_text "$second")"
last=$(grep -E ' 1 [01]$' board.txt | tail -1)
[ "${last##* }" = 0 ] || fail "the relay was left on at the end: $last"
off=$(grep -E ' 1 0$' board.txt | tail -1)
released=0
for t in $(seq $((second + 1)) $((second_stop - 1))); do
  [ "$(off_at "$t")" -eq 0 ] || released=1
done
[ "$released" -eq 1 ] ||
  fail "the end of the session did not switch the relay off before the stop tick" \
    "$(time_text "$second_stop")"
[ "$status" -eq 0 ] || fail "the end of the session ended it with status $status"
echo "on at $(time_text "$first"), off at $(time_text "$first_stop");" \
  "on at $(time_text "$second"), off at ${off%% *} by the end of the session"
