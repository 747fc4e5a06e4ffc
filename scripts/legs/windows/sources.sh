#!/usr/bin/env bash
# Fetches a Debian source package into the current folder without touching the machine's
# apt set-up: a private sources list and lists folder with a deb-src line for the mirror the
# machine already uses.
# Usage: sources.sh PACKAGE[=VERSION]
set -euo pipefail
wanted=$1

# The machine's Debian mirrors, from its own apt sources (one-line or deb822 form).
uris=$(
  grep -h -E '^\s*deb\s' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '{for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break }}'
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }' "$f"
  done
)
mirror=$(grep -E '/debian/?$' <<<"$uris" | head -n 1 || true)
[ -n "$mirror" ] || { echo "sources: no Debian mirror in the apt sources" >&2; exit 1; }
# The security mirror too where the machine has one: its fixed versions are those installed.
security=$(grep -E '/debian-security/?$' <<<"$uris" | head -n 1 || true)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
mkdir -p "$state/lists/partial"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
{
  echo "deb-src [signed-by=$keyring] $mirror $suite main"
  echo "deb-src [signed-by=$keyring] $mirror $suite-updates main"
  [ -z "$security" ] || echo "deb-src [signed-by=$keyring] $security $suite-security main"
} >"$state/sources.list"
opts=(-o "Dir::Etc::sourcelist=$state/sources.list" -o "Dir::Etc::sourceparts=-"
  -o "Dir::State::Lists=$state/lists" -o "APT::Sandbox::User=root" -qq)
apt-get "${opts[@]}" update
apt-get "${opts[@]}" source "$wanted" >/dev/null
