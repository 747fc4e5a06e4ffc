#!/usr/bin/env bash
# The emulated-PC test of the USB HID relay platform: zvonar-relay on a relay board that a
# guest program makes through /dev/uhid, with the kernel's own HID drivers in between.
#
#   relay_test.sh prepare CACHE WORK BOARD PROGRAM NEWDB INIT SETUP
#       fetches a Debian kernel and its hid, hid-generic and uhid modules into CACHE (once),
#       and packs WORK/initramfs.cpio.gz: busybox, the board program BOARD, the relay program
#       PROGRAM with the libraries and the Qt platform plugin it loads, a timetable made by
#       NEWDB with one slot at 08:00:05, and the init script INIT.
#   relay_test.sh boot CACHE WORK
#       boots it and judges the checks the guest printed on its serial console.
#
# And the GPIO platform on QEMU's arm64 "virt" board, whose PL061 controller Debian's arm64
# kernel drives:
#   relay_test.sh prepare-gpio CACHE WORK SOURCE INIT SETUP
#       fetches the arm64 kernel, static busybox and libgpiod through a private apt list of
#       that architecture, cross-builds the guest program from the tree at SOURCE, and packs
#       WORK/gpio-initramfs.cpio.gz.
#   relay_test.sh boot-gpio CACHE WORK
set -euo pipefail

# shellcheck source=../kernel.sh
source "$(dirname "${BASH_SOURCE[0]}")/../kernel.sh"

# Copies a file to root/target and every shared library it loads to the same path under root.
copy_with_libraries() {
  local root=$1 file=$2 target=$3 lib
  mkdir -p "$root$(dirname "$target")"
  cp -L "$file" "$root$target"
  for lib in $(ldd "$file" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\/.*ld-linux/ { print $1 }'); do
    if [ ! -e "$root$lib" ]; then
      mkdir -p "$root$(dirname "$lib")"
      cp -L "$lib" "$root$lib"
    fi
  done
}

prepare() {
  local cache=$1 work=$2 board=$3 program=$4 newdb=$5 init=$6 setup=$7 root plugin db
  "$setup" hardware relay
  mkdir -p "$cache" "$work"
  fetch_kernel "$cache" relay hid hid-generic uhid
  root=$(mktemp -d "$work/root.XXXXXX")
  chmod 755 "$root"
  mkdir -p "$root/bin" "$root/lib/modules" "$root/proc" "$root/sys" "$root/dev" "$root/tmp" \
    "$root/data" "$root/etc"
  cp "$(first_file /usr/bin/busybox /bin/busybox)" "$root/bin/busybox"
  cp "$board" "$root/bin/relay_board_guest"
  copy_with_libraries "$root" "$program" /bin/zvonar-relay
  plugin=$(find /usr/lib -path '*qt6/plugins/platforms/libqoffscreen.so' | head -n1)
  [ -n "$plugin" ] || { echo "relay: no Qt offscreen platform plugin" >&2; exit 1; }
  copy_with_libraries "$root" "$plugin" "$plugin"
  # Fonts, so that the window is laid out as on a desktop.
  cp -r /etc/fonts "$root/etc/fonts"
  mkdir -p "$root/usr/share/fonts"
  # Debian 13's fonts-liberation2 is only a name for fonts-liberation, which holds them.
  cp -r "$(first_file /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation)" \
    "$root/usr/share/fonts/"
  cp "$init" "$root/init"
  chmod 755 "$root/init" "$root/bin/relay_board_guest"
  cp "$cache"/current/*.ko "$root/lib/modules/"

  # The timetable: one slot, the first, at 08:00:05 and the only one that rings.
  db=$(mktemp -d "$work/db.XXXXXX")
  (cd "$db" && LC_ALL=C "$newdb" >/dev/null)
  local sql="UPDATE zvon SET z1 = '08:00:05'; UPDATE vkl SET"
  local i
  for i in $(seq 1 40); do sql+=" r$i = $([ "$i" -eq 1 ] && echo 1 || echo 0),"; done
  sqlite3 "$db/Baza.db" "${sql%,};"
  cp "$db/Baza.db" "$root/data/Baza.db"
  rm -rf "$db"

  (cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initramfs.cpio.gz.new"
  mv "$work/initramfs.cpio.gz.new" "$work/initramfs.cpio.gz"
  rm -rf "$root"
  echo "relay: kernel $(readlink "$cache/current"), initramfs" \
    "$(du -k "$work/initramfs.cpio.gz" | cut -f1) KiB"
}

boot() {
  local cache=$1 work=$2 log=$2/relay.log accel=(-accel tcg -cpu max)
  if { [ -e /sys/module/kvm_intel ] || [ -e /sys/module/kvm_amd ]; } && [ -w /dev/kvm ]; then
    accel=(-accel kvm -cpu host)
  fi
  local start=$SECONDS status=0
  timeout "${ZVONAR_HARDWARE_TIMEOUT:-420}" qemu-system-x86_64 "${accel[@]}" -machine pc \
    -m 1024 -smp 1 -nodefaults -display none -no-reboot -monitor none -serial "file:$log" \
    -kernel "$cache/current/vmlinuz" -initrd "$work/initramfs.cpio.gz" \
    -append "console=ttyS0 panic=-1 quiet" </dev/null || status=$?

  judge "$log" "$status" "relay: ${accel[1]}, $((SECONDS - start)) s"
}

# apt for arm64 packages, with its own lists and cache under dir: the system's are untouched.
apt_arm64() {
  local dir=$1 tool=$2
  shift 2
  "$tool" -q=2 -o APT::Architecture=arm64 -o APT::Architectures=arm64 \
    -o Dir::State="$dir/state" -o Dir::State::status="$dir/status" -o Dir::Cache="$dir/cache" \
    -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$dir/sources.list.d" \
    -o APT::Sandbox::User=root "$@"
}

fetch_arm64() {
  local cache=$1 dir=$1/arm64 pkg tmp
  if [ ! -e "$dir/apt/state/lists/lock" ]; then
    mkdir -p "$dir/apt/state/lists/partial" "$dir/apt/cache/archives/partial" \
      "$dir/apt/sources.list.d"
    touch "$dir/apt/status"
    # The machine's own Debian sources, in either format.
    cp /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list "$dir/apt/sources.list.d/" \
      2>/dev/null || true
    [ ! -e /etc/apt/sources.list ] || cp /etc/apt/sources.list "$dir/apt/sources.list.d/main.list"
  fi
  apt_arm64 "$dir/apt" apt-get update
  pkg=$(apt_arm64 "$dir/apt" apt-cache depends linux-image-arm64 |
    awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { print $2; exit }')
  [ -n "$pkg" ] || { echo "relay: no arm64 kernel package found" >&2; exit 1; }
  if [ ! -e "$dir/$pkg/complete" ] || [ ! -e "$dir/$pkg/gpiod/major" ]; then
    echo "relay: fetching $pkg, busybox-static and libgpiod-dev for arm64"
    rm -rf "$dir/$pkg"
    tmp=$(mktemp -d "$cache/fetch.XXXXXX")
    (cd "$tmp" && apt_arm64 "$dir/apt" apt-get download "$pkg" busybox-static libgpiod-dev)
    mkdir -p "$dir/$pkg" "$tmp/root"
    for deb in "$tmp"/*.deb; do dpkg-deb -x "$deb" "$tmp/root"; done
    cp "$tmp"/root/boot/vmlinuz-* "$dir/$pkg/vmlinuz"
    cp "$(first_file "$tmp/root/usr/bin/busybox" "$tmp/root/bin/busybox")" "$dir/$pkg/busybox"
    mkdir -p "$dir/$pkg/gpiod"
    cp "$tmp/root/usr/include/gpiod.h" "$tmp"/root/usr/lib/aarch64-linux-gnu/libgpiod.a \
      "$dir/$pkg/gpiod/"
    # The suite's libgpiod: 1.6 in Debian 12, 2.x in 13, each with its own source file.
    dpkg-deb -f "$tmp"/libgpiod-dev_*.deb Version | sed 's/^[0-9]*://; s/[.-].*//' \
      >"$dir/$pkg/gpiod/major"
    rm -rf "$tmp"
    touch "$dir/$pkg/complete"
  fi
  ln -sfn "$pkg" "$dir/current"
}

prepare_gpio() {
  local cache=$1 work=$2 source=$3 init=$4 setup=$5 root arm api=v2
  "$setup" relay
  mkdir -p "$cache" "$work"
  fetch_arm64 "$cache"
  arm=$cache/arm64/current
  [ "$(cat "$arm/gpiod/major")" -ge 2 ] || api=v1
  root=$(mktemp -d "$work/gpio-root.XXXXXX")
  chmod 755 "$root"
  mkdir -p "$root/bin" "$root/proc" "$root/sys" "$root/dev"
  cp "$arm/busybox" "$root/bin/busybox"
  aarch64-linux-gnu-g++ -std=c++17 -O2 -Wall -Wextra -Werror -static \
    -I "$source/lptio" -I "$source/relay" -I "$arm/gpiod" -o "$root/bin/gpio_guest" \
    "$source/tests/hardware/relay/gpio_guest.cpp" "$source/relay/gpio_relay_line.cpp" \
    "$source/relay/gpio_relay_line_$api.cpp" \
    "$source/relay/relay_platform.cpp" "$source/relay/relay_settings.cpp" \
    "$source/lptio/serviceless_platform.cpp" "$source/lptio/lpt_port_connection.cpp" \
    "$arm/gpiod/libgpiod.a"
  cp "$init" "$root/init"
  chmod 755 "$root/init" "$root/bin/busybox"
  (cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/gpio-initramfs.cpio.gz.new"
  mv "$work/gpio-initramfs.cpio.gz.new" "$work/gpio-initramfs.cpio.gz"
  rm -rf "$root"
  echo "relay: arm64 kernel $(readlink "$arm"), libgpiod $api API, initramfs" \
    "$(du -k "$work/gpio-initramfs.cpio.gz" | cut -f1) KiB"
}

boot_gpio() {
  local cache=$1 work=$2 log=$2/gpio.log start=$SECONDS status=0
  timeout "${ZVONAR_HARDWARE_TIMEOUT:-240}" qemu-system-aarch64 -machine virt -cpu cortex-a57 \
    -m 512 -smp 1 -nodefaults -display none -no-reboot -monitor none -serial "file:$log" \
    -kernel "$cache/arm64/current/vmlinuz" -initrd "$work/gpio-initramfs.cpio.gz" \
    -append "console=ttyAMA0 panic=-1 quiet" </dev/null || status=$?
  judge "$log" "$status" "relay: arm64 virt, tcg, $((SECONDS - start)) s"
}

command=${1:-}
shift || true
case $command in
  prepare) prepare "$@" ;;
  boot) boot "$@" ;;
  prepare-gpio) prepare_gpio "$@" ;;
  boot-gpio) boot_gpio "$@" ;;
  *) echo "usage: $0 prepare CACHE WORK BOARD PROGRAM NEWDB INIT SETUP | boot CACHE WORK |" \
       "prepare-gpio CACHE WORK SOURCE INIT SETUP | boot-gpio CACHE WORK" >&2; exit 2 ;;
esac
