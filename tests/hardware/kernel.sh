# Sourced by the emulated-PC tests: fetches Debian's amd64 kernel and the modules a guest
# needs, once, into a cache, and judges what a guest printed.

# first_file PATH...: the first of the paths that exists; Debian 12 and 13 keep busybox and
# the kernel's modules under / or /usr.
first_file() {
  local path
  for path in "$@"; do
    [ -e "$path" ] && { echo "$path"; return 0; }
  done
  echo "no ${1##*/} in $*" >&2
  return 1
}

kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null |
    awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { print $2; exit }'
}

# fetch_kernel CACHE LABEL MODULE...: CACHE/PACKAGE/vmlinuz and CACHE/PACKAGE/MODULE.ko for
# each module, uncompressed; CACHE/current names the package. LABEL starts its messages.
fetch_kernel() {
  local cache=$1 label=$2 pkg dir tmp module found
  shift 2
  pkg=$(kernel_package)
  if [ -z "$pkg" ]; then
    apt-get update -qq
    pkg=$(kernel_package)
  fi
  [ -n "$pkg" ] || { echo "$label: no kernel package found for linux-image-amd64" >&2; exit 1; }
  dir=$cache/$pkg
  if [ ! -e "$dir/complete" ]; then
    echo "$label: fetching $pkg"
    rm -rf "$dir"
    tmp=$(mktemp -d "$cache/fetch.XXXXXX")
    # Into a private folder that apt's _apt user cannot enter: no sandbox for this download.
    (cd "$tmp" && apt-get download -q=2 -o APT::Sandbox::User=root "$pkg")
    mkdir -p "$tmp/root" "$dir"
    # Only the files the guest needs, not the whole package: the kernel is never installed.
    local patterns=('./boot/vmlinuz-*')
    for module in "$@"; do patterns+=("*/$module.ko*"); done
    dpkg-deb --fsys-tarfile "$tmp"/*.deb | tar -x -C "$tmp/root" --wildcards "${patterns[@]}"
    cp "$tmp"/root/boot/vmlinuz-* "$dir/vmlinuz"
    for module in "$@"; do
      found=$(find "$tmp/root" -path '*/modules/*' -name "$module.ko*" | head -n1)
      case $found in
        *.ko) cp "$found" "$dir/$module.ko" ;;
        *.ko.xz) xz -dc "$found" >"$dir/$module.ko" ;;
        *.ko.zst) zstd -qdc "$found" >"$dir/$module.ko" ;;
        *) echo "$label: $module not in $pkg" >&2; exit 1 ;;
      esac
    done
    rm -rf "$tmp"
    touch "$dir/complete"
  fi
  ln -sfn "$pkg" "$cache/current"
}

# judge LOG STATUS NOTE: the guest's checks, and one more if it did not finish.
judge() {
  local log=$1 status=$2 note=$3 lines passed failed
  lines=$(tr -d '\r' <"$log" | grep -o 'ZV \(PASS\|FAIL\|DONE\).*' || true)
  printf '%s\n' "$lines" | grep -v '^ZV DONE' || true
  passed=$(printf '%s\n' "$lines" | grep -c '^ZV PASS' || true)
  failed=$(printf '%s\n' "$lines" | grep -c '^ZV FAIL' || true)
  if ! printf '%s\n' "$lines" | grep -q '^ZV DONE'; then
    echo "ZV FAIL boot: the guest did not finish (emulator status $status); end of $log:"
    tail -n 40 "$log" | tr -d '\r'
    failed=$((failed + 1))
  fi
  echo "$note"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
