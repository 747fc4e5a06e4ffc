#!/usr/bin/env bash
# The README's two commands on machines that hold nothing yet: bare Debian 12 and 13 roots
# (mmdebstrap's apt variant with sudo, git and ca-certificates only), where a new user with
# sudo runs `scripts/start --sim` from a clone of this tree without a display; in Debian 13
# that user then runs `scripts/test` up to and including ctest. The bare roots are cached as
# tarballs in ${XDG_CACHE_HOME:-~/.cache}/zvonar/; everything the project installs is
# fetched anew each time. Stops at the first failure and names the step.
#   ZVONAR_FRESH_SUITES       the roots, "bookworm trixie" by default
#   ZVONAR_FRESH_TEST_SUITES  the roots that run scripts/test, "trixie" by default
#   ZVONAR_FRESH_LEGS         the legs scripts/test runs there after ctest, "none" by default
#   ZVONAR_FRESH_DIR          where the roots are unpacked, build-fresh/ by default
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${ZVONAR_FRESH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zvonar}
if [ "$(id -u)" -ne 0 ]; then
  # Making roots and entering them takes root; the cache stays the caller's.
  exec sudo ZVONAR_FRESH_CACHE="$cache" ZVONAR_FRESH_SUITES="${ZVONAR_FRESH_SUITES-}" \
    ZVONAR_FRESH_TEST_SUITES="${ZVONAR_FRESH_TEST_SUITES-}" \
    ZVONAR_FRESH_LEGS="${ZVONAR_FRESH_LEGS-}" ZVONAR_FRESH_DIR="${ZVONAR_FRESH_DIR-}" \
    CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL-}" "$0" "$@"
fi
work=${ZVONAR_FRESH_DIR:-$top/build-fresh}
suites=${ZVONAR_FRESH_SUITES:-bookworm trixie}
test_suites=${ZVONAR_FRESH_TEST_SUITES:-trixie}
user=zvonar
home=/home/$user

step=setup
step_start=$SECONDS
leg_start=$SECONDS
root=""
starter=""
sim=""

# step NAME: the step that a failure is reported against, and the time the last one took.
step() {
  echo "fresh: $step done in $((SECONDS - step_start)) s"
  step=$1
  step_start=$SECONDS
  echo "fresh: $step"
}

mounted_under() {
  awk -v root="$1" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo
}

# Ends whatever still runs inside the root, then unmounts it; its files stay until the next
# run, for a look after a failure.
leave_root() {
  local dir=$1 pid
  for pid in /proc/[0-9]*; do
    if [ "$(readlink "$pid/root" 2>/dev/null)" = "$dir" ]; then
      kill -KILL "${pid#/proc/}" 2>/dev/null || true
    fi
  done
  # Innermost first; lazily, so that a process not yet gone cannot keep a mount.
  mounted_under "$dir" | sort -r | while read -r point; do umount -l "$point" || true; done
}

# Deletes a root, never while anything is mounted in it: /tmp is the machine's own.
remove_root() {
  local dir=$1
  leave_root "$dir"
  [ -z "$(mounted_under "$dir")" ] || { echo "fresh: $dir is still mounted" >&2; exit 1; }
  rm -rf --one-file-system "$dir"
}

finish() {
  local status=$?
  if [ -n "$root" ]; then leave_root "$root"; fi
  if [ "$status" -eq 0 ]; then
    echo "fresh: done in $((SECONDS - leg_start)) s"
  else
    echo "fresh: FAILED at step: $step (status $status)" >&2
  fi
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

echo "fresh: $step"
"$top/scripts/setup" fresh
mkdir -p "$cache" "$work"
# As the kernel names a process's root, for finding what still runs in one.
work=$(cd "$work" && pwd -P)

# The tarball of a bare root of SUITE, made once (again after a week, for the archive moves).
bare_root() {
  local suite=$1 tarball=$cache/debian-$1.tar mirror=http://deb.debian.org/debian
  if [ -e "$tarball" ] && [ -z "$(find "$tarball" -mtime +6)" ]; then
    return
  fi
  step "$suite: make the bare root"
  rm -f "$tarball.part.tar"
  mmdebstrap --quiet --variant=apt --include=sudo,git,ca-certificates "$suite" \
    "$tarball.part.tar" "deb $mirror $suite main" "deb $mirror $suite-updates main" \
    "deb http://security.debian.org/debian-security $suite-security main"
  mv "$tarball.part.tar" "$tarball"
}

# Runs a command in the root as the new user, in a login shell, with nothing of this
# environment but the build's job count.
as_user() {
  local jobs=()
  [ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || jobs=(CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL")
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb \
    chroot "$root" sudo -u "$user" -i env "${jobs[@]}" "$@"
}

enter_root() {
  local suite=$1
  root=$work/$suite
  step "$suite: unpack the root"
  remove_root "$root"
  mkdir -p "$root"
  tar -xf "$cache/debian-$suite.tar" -C "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  # The machine's /tmp: X servers share one set of display numbers on it, and the network
  # (with its abstract sockets) is shared anyway.
  mount --bind /tmp "$root/tmp"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  # A bare root's hosts file does not name this machine, which sudo looks up.
  printf '127.0.1.1\t%s\n' "$(hostname)" >>"$root/etc/hosts"

  step "$suite: a new user with sudo, and a clone"
  # The bare root has no useradd; these lines are what it writes.
  echo "$user:x:1000:1000:$user:$home:/bin/bash" >>"$root/etc/passwd"
  echo "$user:x:1000:" >>"$root/etc/group"
  echo "$user:*:20000:0:99999:7:::" >>"$root/etc/shadow"
  echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
  chmod 440 "$root/etc/sudoers.d/$user"
  mkdir -p "$root$home"
  git -c safe.directory='*' clone --quiet --no-hardlinks "$top" "$root$home/zvonar"
  chown -R 1000:1000 "$root$home"
}

# scripts/start --sim: the simulator's port test, still running 5 s later, then stopped by
# the kill command that start printed.
start_sim() {
  local suite=$1 log=$work/$1-start.log stop="" deadline
  step "$suite: scripts/start --sim"
  as_user "$home/zvonar/scripts/start" --sim >"$log" 2>&1 &
  starter=$!
  deadline=$((SECONDS + ${ZVONAR_FRESH_START_TIMEOUT:-3600}))
  until [ "$(grep -cE '[$](3BC|378|278) 0xAA -> 0x00' "$log")" -ge 3 ]; do
    if ! kill -0 "$starter" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "fresh: the simulator did not come up; scripts/start said:" >&2
      tail -n 40 "$log" >&2
      exit 1
    fi
    sleep 1
  done
  grep -E '^start: ' "$log"
  grep -E '[$](3BC|378|278) ' "$log"
  stop=$(sed -n 's/^start: stop it .*: \(kill [0-9][0-9]*\)$/\1/p' "$log")
  [ -n "$stop" ] || { echo "fresh: start printed no kill command" >&2; exit 1; }
  sim=${stop#kill }
  sleep 5
  if ! kill -0 "$sim" 2>/dev/null; then
    echo "fresh: the simulator ended within 5 s; its output:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  step "$suite: $stop"
  # shellcheck disable=SC2086 # the printed command, word by word
  as_user $stop
  local status=0
  wait "$starter" || status=$?
  starter=""
  [ "$status" -eq 0 ] || { echo "fresh: scripts/start ended with status $status" >&2; exit 1; }
  echo "fresh: the simulator ended with status 0"
}

run_tests() {
  local suite=$1
  local legs=${ZVONAR_FRESH_LEGS:-none}
  step "$suite: scripts/test up to ctest (further legs: $legs)"
  as_user ZVONAR_TEST_LEGS="$legs" "$home/zvonar/scripts/test"
}

for suite in $suites; do
  bare_root "$suite"
done
for suite in $suites; do
  enter_root "$suite"
  start_sim "$suite"
  case " $test_suites " in *" $suite "*) run_tests "$suite" ;; esac
  step "$suite: leave the root"
  remove_root "$root"
  root=""
done
step "all roots passed"
