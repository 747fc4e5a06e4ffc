#!/bin/busybox sh
# The arm64 guest's init: rings one slot on a GPIO line of the board's PL061 controller.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t debugfs debugfs /sys/kernel/debug

check() {
  what=$1
  shift
  if "$@"; then echo "ZV PASS boot: $what"; else echo "ZV FAIL boot: $what (exit $?)"; fi
}

chip=
for i in $(seq 50); do
  for c in /sys/bus/gpio/devices/gpiochip*; do
    [ -e "$c" ] && readlink "$c" | grep -q pl061 && chip=$(basename "$c")
  done
  [ -n "$chip" ] && [ -e "/dev/$chip" ] && break
  sleep 0.1
done
check "the kernel drives the PL061 as $chip" [ -n "$chip" ]

# Line 3 is the board's power button; line 5 is free.
date -s "2026-09-01 07:59:58" >/dev/null
ZVONAR_RELAY_GPIO=$chip:5 /bin/gpio_guest 08:00:02 08:00:10

echo "ZV DONE"
poweroff -f
