#!/usr/bin/env bash
# scripts/check-port on made-up machines: a folder standing for /proc, /sys and /dev, and a
# stand-in `id` for the user. Each case gives what the machine has, the exit status and the
# mend commands expected, one per line, in order.
# usage: check_port_test.sh CHECK-PORT
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
cat >"$work/bin/id" <<'EOF'
#!/bin/sh
case "$*" in
  -u) echo "$FAKE_UID" ;;
  -un) echo ada ;;
  -nG) echo "$FAKE_SESSION_GROUPS" ;;
  "-nG ada") echo "$FAKE_USER_GROUPS" ;;
  *) exit 1 ;;
esac
EOF
chmod +x "$work/bin/id"

load="sudo modprobe -a parport_pc ppdev"
usermod="sudo usermod -aG lp ada, then log out and in again"
relogin="log out and in again (or reboot)"
udev="sudo udevadm trigger --subsystem-match=ppdev --action=add"
asroot="run scripts/start as the operator's own user, in group lp: sudo usermod -aG lp USER"

# name | machine: firmware port, parport_pc, ppdev, device node | uid | session groups |
# the user's groups | status | mends
cases=(
  "no port at all|-|1000|ada lp|ada lp|3|"
  "a serial port only|serial|1000|ada lp|ada lp|3|"
  "ready|pnp pc ppdev node|1000|ada lp|ada lp|0|"
  "an ECP port, no driver loaded|ecp|1000|ada lp|ada lp|1|$load
$load"
  "drivers loaded without firmware entry|pc ppdev node|1000|ada lp|ada lp|0|"
  "no driver loaded|pnp|1000|ada lp|ada lp|1|$load
$load"
  "parport_pc only|pnp pc|1000|ada lp|ada lp|1|$load"
  "ppdev without its node|pnp pc ppdev|1000|ada lp|ada lp|1|$udev"
  "not in group lp|pnp pc ppdev node|1000|ada|ada|1|$usermod"
  "added to lp, not logged in again|pnp pc ppdev node|1000|ada|ada lp|1|$relogin"
  "group lpadmin is not lp|pnp pc ppdev node|1000|ada lpadmin|ada lpadmin|1|$usermod"
  "root, all loaded|pnp pc ppdev node|0|root|root|1|$asroot"
  "root, nothing loaded|pnp|0|root|root|1|$asroot
$load
$load"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name machine uid session user status mends <<<"$entry"
  # read stops at the first newline: take the mends from the whole entry.
  mends=${entry#*|*|*|*|*|*|}
  root=$work/root
  rm -rf "$root"
  mkdir -p "$root/proc/sys/dev/parport" "$root/sys/bus/pnp/devices/00:01" "$root/sys/module" "$root/dev"
  for part in $machine; do
    case $part in
      pnp) echo PNP0400 >"$root/sys/bus/pnp/devices/00:01/id" ;;
      ecp) echo PNP0401 >"$root/sys/bus/pnp/devices/00:01/id" ;;
      serial) echo PNP0501 >"$root/sys/bus/pnp/devices/00:01/id" ;;
      pc) mkdir "$root/proc/sys/dev/parport/parport0" ;;
      ppdev) mkdir "$root/sys/module/ppdev" ;;
      node) : >"$root/dev/parport0" ;;
    esac
  done
  actual_status=0
  output=$(env PATH="$work/bin:$PATH" ZVONAR_CHECK_ROOT="$root" FAKE_UID="$uid" \
    FAKE_SESSION_GROUPS="$session" FAKE_USER_GROUPS="$user" "$check" 2>&1) || actual_status=$?
  actual_mends=$(sed -n 's/^port: .*; mend: //p' <<<"$output")
  if [ "$actual_status" != "$status" ] || [ "$actual_mends" != "$mends" ] ||
    grep -qv '^port: .*; mend: ' <<<"${output:-port: x; mend: y}"; then
    printf 'FAIL %s\n  expected %s:\n%s\n  actual %s:\n%s\n' "$name" "$status" "$mends" \
      "$actual_status" "$output"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "check-port: ${#cases[@]} machines as expected"
exit "$failures"
