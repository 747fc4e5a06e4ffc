#!/usr/bin/env bash
# The emulated-PC test of the port connection's Linux platform.
#
#   hardware_test.sh prepare CACHE WORK GUEST INIT SETUP
#       installs the emulator, fetches a Debian kernel and its three parallel-port modules
#       into CACHE (once), and packs WORK/initramfs.cpio.gz with busybox, the modules, the
#       guest program GUEST and the init script INIT.
#   hardware_test.sh boot CACHE WORK NAME [BASE...]
#       boots that initramfs with a parallel port at each BASE (0x378, 0x278) and judges the
#       checks the guest printed on its serial console (WORK/NAME.log).
set -euo pipefail

# shellcheck source=kernel.sh
source "$(dirname "${BASH_SOURCE[0]}")/kernel.sh"

prepare() {
  local cache=$1 work=$2 guest=$3 init=$4 setup=$5 root
  "$setup" hardware
  mkdir -p "$cache" "$work"
  fetch_kernel "$cache" hardware parport parport_pc ppdev
  root=$(mktemp -d "$work/root.XXXXXX")
  # mktemp made it 0700, which would lock every user but root out of the guest.
  chmod 755 "$root"
  mkdir -p "$root/bin" "$root/lib/modules" "$root/proc" "$root/sys" "$root/dev"
  cp "$(first_file /usr/bin/busybox /bin/busybox)" "$root/bin/busybox"
  cp "$guest" "$root/bin/lpt_guest"
  cp "$init" "$root/init"
  chmod 755 "$root/init" "$root/bin/lpt_guest"
  cp "$cache"/current/*.ko "$root/lib/modules/"
  (cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initramfs.cpio.gz.new"
  mv "$work/initramfs.cpio.gz.new" "$work/initramfs.cpio.gz"
  rm -rf "$root"
  echo "hardware: kernel $(readlink "$cache/current"), initramfs" \
    "$(du -k "$work/initramfs.cpio.gz" | cut -f1) KiB"
}

boot() {
  local cache=$1 work=$2 name=$3
  shift 3
  local log=$work/$name.log accel=(-accel tcg -cpu qemu64) devices=() irqs=(7 3) list=() i
  # /dev/kvm alone proves nothing: a paravirtual kvm module hangs a stock kernel at boot.
  if { [ -e /sys/module/kvm_intel ] || [ -e /sys/module/kvm_amd ]; } && [ -w /dev/kvm ]; then
    accel=(-accel kvm -cpu host)
  fi
  # IRQ 5 is level-triggered in the emulated ACPI tables and floods ppdev with interrupts.
  i=0
  for base in "$@"; do
    devices+=(-chardev "null,id=p$i" -device "isa-parallel,chardev=p$i,index=$i,iobase=$base,irq=${irqs[i]}")
    list+=("${base#0x}")
    i=$((i + 1))
  done
  local ports
  ports=$(IFS=,; echo "${list[*]:--}")
  local start=$SECONDS status=0
  # -nodefaults: no default parallel port and no VGA card, whose registers cover 0x3BC.
  timeout "${ZVONAR_HARDWARE_TIMEOUT:-180}" qemu-system-x86_64 "${accel[@]}" -machine pc \
    -m 256 -smp 1 -nodefaults -display none -no-reboot -monitor none -serial "file:$log" \
    "${devices[@]}" -kernel "$cache/current/vmlinuz" -initrd "$work/initramfs.cpio.gz" \
    -append "console=ttyS0 panic=-1 quiet lptports=$ports" </dev/null || status=$?

  judge "$log" "$status" "hardware: ports [$ports], ${accel[1]}, $((SECONDS - start)) s"
}

command=${1:-}
shift || true
case $command in
  prepare) prepare "$@" ;;
  boot) boot "$@" ;;
  *) echo "usage: $0 prepare CACHE WORK GUEST INIT SETUP | boot CACHE WORK NAME [BASE...]" >&2; exit 2 ;;
esac
