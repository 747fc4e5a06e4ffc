#!/bin/busybox sh
# The guest's init: loads the kernel's HID drivers, makes a relay board through /dev/uhid and
# lets zvonar-relay ring one slot on it: through the stop tick, and ended mid-ring, each also
# on a board whose state report reads every relay off.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
mods=/lib/modules

check() {
  what=$1
  shift
  if "$@"; then echo "ZV PASS boot: $what"; else echo "ZV FAIL boot: $what (exit $?)"; fi
}

for module in hid hid-generic uhid; do
  check "insmod $module" insmod $mods/$module.ko
done

export QT_QPA_PLATFORM=offscreen HOME=/root XDG_RUNTIME_DIR=/tmp/runtime
mkdir -p /root /tmp/runtime
chmod 700 /tmp/runtime

# plug NODE ARGS...: a board of the guest program, once the kernel shows it at /dev/NODE; its
# process in $plugged.
plug() {
  node=$1
  shift
  /bin/relay_board_guest "$@" &
  plugged=$!
  for i in $(seq 50); do [ -e /dev/$node ] && break; sleep 0.1; done
}

# unplug PID NODE: the board goes away, and the kernel's /dev/NODE with it.
unplug() {
  kill -TERM $1
  wait $1
  for i in $(seq 50); do [ -e /dev/$2 ] || break; sleep 0.1; done
}

# start_program NAME PORT: zvonar-relay from the data folder, once it has placed PORT.
start_program() {
  (cd /data && exec /bin/zvonar-relay) >/tmp/$1.out 2>&1 &
  program=$!
  for i in $(seq 150); do grep -q "^zvonar-relay: \$$2" /tmp/$1.out && break; sleep 0.1; done
}

# end_program NAME: SIGTERM to it, then its output and how it ended.
end_program() {
  kill -TERM $program
  wait $program
  status=$?
  sed "s/^/$1: /" /tmp/$1.out
  check "$1: zvonar-relay ended by SIGTERM with status 0" [ "$status" -eq 0 ]
}

# Waits until the wall clock reads HH:MM:SS or later (same day).
until_clock() {
  want=$(echo "$1" | tr -d :)
  while [ "$(date +%H%M%S)" -lt "$want" ]; do sleep 0.1; done
}

# ring NAME CHANNELS SERIAL BELL END KILLED: one run of the program against one board.
ring() {
  name=$1 channels=$2 serial=$3 bell=$4 end=$5 killed=$6
  stop=08:00:10
  case $killed in *killed) stop=$end ;; esac
  # The slot is at 08:00:05; the program starts well before it, as slow as an emulator is.
  date -s "2026-09-01 07:59:35" >/dev/null
  /bin/relay_board_guest "$channels" "$serial" "$bell" 08:00:05 "$stop" "$killed" &
  board=$!
  for i in $(seq 50); do [ -e /dev/hidraw0 ] && break; sleep 0.1; done
  check "$name: the kernel made /dev/hidraw0" [ -e /dev/hidraw0 ]
  # Channel 1 is the default; any other is the launcher's choice, passed in the environment.
  if [ "$bell" -eq 1 ]; then
    (cd /data && exec /bin/zvonar-relay) >/tmp/$name.out 2>&1 &
  else
    (cd /data && ZVONAR_RELAY_CHANNEL=$bell exec /bin/zvonar-relay) >/tmp/$name.out 2>&1 &
  fi
  program=$!
  until_clock "$end"
  kill -TERM $program
  wait $program
  status=$?
  sed "s/^/$name: /" /tmp/$name.out
  check "$name: zvonar-relay ended by SIGTERM with status 0" [ "$status" -eq 0 ]
  shows="serial $serial"
  case $killed in lcus) shows=lcus_hid ;; ch551g) shows=CH551G ;; esac
  check "$name: the board shows as \$3BC with its serial or kind and bell channel" \
    grep -q "^zvonar-relay: \$3BC: USB HID relay board $shows at /dev/hidraw0, bell on channel $bell\( (.*)\)\?\$" /tmp/$name.out
  kill -TERM $board
  wait $board
  for i in $(seq 50); do [ -e /dev/hidraw0 ] || break; sleep 0.1; done
}

ring through-stop 2 ZVNR1 1 08:00:13 ""
ring ended-mid-ring 4 ZVNR2 3 08:00:07 killed
ring reads-zeros 2 ZVNR4 1 08:00:13 zeros
ring zeros-ended-mid-ring 2 ZVNR5 2 08:00:07 zeros-killed
ring lcus-hid 4 - 2 08:00:13 lcus
ring ch551g 8 - 1 08:00:13 ch551g

# Two boards with one serial: told apart by their paths. The one at $3BC goes away before the
# ring, which must not reach its twin at $378.
date -s "2026-09-01 07:59:35" >/dev/null
plug hidraw0 2 ZVNR6 1 08:00:05 08:00:10 unplugged
first=$plugged
plug hidraw1 2 ZVNR6 1 08:00:05 08:00:10 idle
twin=$plugged
start_program twins 378
sleep 1
unplug $first hidraw0
until_clock 08:00:13
end_program twins
check "twins: the shared serial was named at start" grep -q "share the serial ZVNR6" /tmp/twins.out
unplug $twin hidraw1

# The board is unplugged after the start and plugged in again at another node (another
# device on the same IDs took its old one): the program finds it by its serial and rings.
date -s "2026-09-01 07:59:35" >/dev/null
plug hidraw0 2 ZVNR3 1 08:00:05 08:00:10 unplugged
board=$plugged
start_program replugged 3BC
sleep 1
unplug $board hidraw0
plug hidraw0 0 - 1 08:00:05 08:00:10 other
other=$plugged
plug hidraw1 2 ZVNR3 1 08:00:05 08:00:10 replugged
board=$plugged
check "replugged: the board came back at /dev/hidraw1" [ -e /dev/hidraw1 ]
check "replugged: before the ring" [ "$(date +%H%M%S)" -lt 080005 ]
until_clock 08:00:13
end_program replugged
kill -TERM $board $other
wait $board
wait $other

# How long the kernel lets a feature report wait on a board that does not answer.
for i in $(seq 50); do [ -e /dev/hidraw0 ] || break; sleep 0.1; done
/bin/relay_board_guest measure

echo "ZV DONE"
poweroff -f
