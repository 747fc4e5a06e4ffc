#!/bin/busybox sh
# The guest's init: loads the parallel-port drivers in stages and runs the port connection's
# scenarios at each; every check prints a "ZV PASS|FAIL" line on the serial console.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev

ports=$(sed -n 's/.*lptports=\([^ ]*\).*/\1/p' /proc/cmdline)
mods=/lib/modules

check() {
  what=$1
  shift
  if "$@"; then echo "ZV PASS boot: $what"; else echo "ZV FAIL boot: $what (exit $?)"; fi
}

# The base addresses the kernel found, as "278,378", for comparing with what was emulated.
kernel_ports() {
  for f in /proc/sys/dev/parport/parport*/base-addr; do
    [ -e "$f" ] && printf '%x\n' "$(cut -f1 "$f")"
  done | sort | paste -sd, -
}
wanted=$(echo "$ports" | tr , '\n' | grep -v '^-$' | sort | paste -sd, -)

check "insmod parport" insmod $mods/parport.ko
# Without any port, parport_pc refuses to stay loaded; that is the kernel's answer, not ours.
insmod $mods/parport_pc.ko || [ -z "$wanted" ] || echo "ZV FAIL boot: insmod parport_pc"
check "the kernel finds the ports [$wanted]" [ "$(kernel_ports)" = "$wanted" ]

/bin/lpt_guest nodriver-user "$ports"
/bin/lpt_guest direct "$ports"

check "insmod ppdev" insmod $mods/ppdev.ko
nodes=0
for f in /proc/sys/dev/parport/parport*/base-addr; do [ -e "$f" ] && nodes=$((nodes + 1)); done
for i in $(seq 20); do
  [ "$(ls /dev/parport* 2>/dev/null | wc -l)" -ge "$nodes" ] && break
  sleep 0.1
done
# What udev does on a real system: the nodes belong to group lp.
for node in /dev/parport*; do
  [ -e "$node" ] && chgrp 7 "$node" && chmod 660 "$node"
done
check "ppdev made $nodes nodes" [ "$(ls /dev/parport* 2>/dev/null | wc -l)" -eq "$nodes" ]

/bin/lpt_guest driver "$ports"
/bin/lpt_guest two-copies "$ports"
/bin/lpt_guest denied "$ports"

echo "ZV DONE"
poweroff -f
