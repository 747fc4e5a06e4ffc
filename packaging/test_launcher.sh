#!/bin/sh
# The launcher against stand-in programs: which program it starts, in which folder, and
# that it makes the first database only when there is none.
# usage: test_launcher.sh <zvonar-launch> <scratch folder>
set -eu
launch=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin" "$work/home"
work=$(cd "$work" && pwd)
cp "$launch" "$work/bin/zvonar-launch"

# Each stand-in writes what it is and where it ran; $(pwd) is for the stand-in to expand.
# shellcheck disable=SC2016
{
  for program in zvonar zvonar-sim zvonar-relay; do
    printf '#!/bin/sh\necho "%s $(pwd)"\n' "$program" >"$work/bin/$program"
  done
  printf '#!/bin/sh\n[ ! -e Baza.db ] || exit 1\necho new >Baza.db\necho "newdb $(pwd)"\n' \
    >"$work/bin/zvonar-newdb"
}
chmod +x "$work/bin/"*

failures=0
check() { # name, expected output, actual output
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}
run() { # XDG_DATA_HOME (or "-" for unset), arguments...
  xdg=$1
  shift
  if [ "$xdg" = - ]; then
    env -u XDG_DATA_HOME HOME="$work/home" "$work/bin/zvonar-launch" "$@" 2>&1
  else
    env XDG_DATA_HOME="$xdg" HOME="$work/home" "$work/bin/zvonar-launch" "$@" 2>&1
  fi
}

home_data=$work/home/.local/share/zvonar
check "first start makes the database in the default folder" \
  "newdb $home_data
zvonar $home_data" "$(run -)"
check "a second start keeps the database" "zvonar $home_data" "$(run -)"
check "--sim starts the simulator" "zvonar-sim $home_data" "$(run - --sim)"
check "--relay starts the relay program" "zvonar-relay $home_data" "$(run - --relay)"
check "XDG_DATA_HOME is honoured" \
  "newdb $work/xdg/zvonar
zvonar-sim $work/xdg/zvonar" "$(run "$work/xdg" --sim)"
check "an empty XDG_DATA_HOME falls back to the default" "zvonar $home_data" "$(run "")"
check "a relative XDG_DATA_HOME falls back to the default" "zvonar $home_data" "$(run rel)"
check "the stored timetable is not replaced" "new" "$(cat "$home_data/Baza.db")"

status=0
run - --bogus >/dev/null || status=$?
check "a wrong option is refused" 2 "$status"

# Called through PATH from another folder, it still finds its neighbours.
check "found through PATH" "zvonar-sim $home_data" \
  "$(cd / && env PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" zvonar-launch --sim)"

# A data folder that cannot be made stops the launcher before any program starts.
: >"$work/blocked"
status=0
out=$(run "$work/blocked" 2>&1) || status=$?
check "an impossible data folder fails" 1 "$status"
case $out in *zvonar\ /* | *zvonar-sim\ /*) check "nothing starts after a failure" "" "$out" ;; esac

[ "$failures" -eq 0 ] && echo "launcher: all checks passed"
exit "$failures"
