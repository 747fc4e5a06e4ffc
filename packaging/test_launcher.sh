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
    env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" \
      "$work/bin/zvonar-launch" "$@" 2>&1
  else
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$xdg" HOME="$work/home" \
      "$work/bin/zvonar-launch" "$@" 2>&1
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

# Each command line: its exit status and the start of what it prints; none starts a program.
for entry in "--help|0|Использование: zvonar-launch" "-h|0|Использование: zvonar-launch" \
  "--version|0|zvonar-launch 1." "--bogus|2|zvonar-launch: неизвестный параметр: --bogus" \
  "--sim --x|2|zvonar-launch: неизвестный параметр: --x"; do
  IFS='|' read -r arguments expected_status expected_text <<EOF
$entry
EOF
  status=0
  # shellcheck disable=SC2086
  out=$(run "$work/args" $arguments) || status=$?
  check "$arguments: exit status" "$expected_status" "$status"
  case $out in "$expected_text"*) ;; *) check "$arguments: output" "$expected_text..." "$out" ;; esac
done
[ ! -e "$work/args" ] || check "a command line made a data folder" "" "$(ls -R "$work/args")"

# Called through PATH from another folder, it still finds its neighbours.
check "found through PATH" "zvonar-sim $home_data" \
  "$(cd / && env PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" zvonar-launch --sim)"

# A data folder that cannot be made stops the launcher before any program starts.
: >"$work/blocked"
status=0
out=$(run "$work/blocked" 2>&1) || status=$?
check "an impossible data folder fails" 1 "$status"
case $out in *zvonar\ /* | *zvonar-sim\ /*) check "nothing starts after a failure" "" "$out" ;; esac

# Started from a menu (a display, no terminal) the error goes to a window as well; without a
# display it does not. The stand-in dialog tool writes what it was asked to show.
mkdir "$work/dialog"
# shellcheck disable=SC2016
printf '#!/bin/sh\nfor a; do echo "$a"; done >>"%s"\n' "$work/dialog.log" >"$work/dialog/zenity"
chmod +x "$work/dialog/zenity"
env PATH="$work/dialog:$PATH" DISPLAY=:99 XDG_DATA_HOME="$work/blocked" HOME="$work/home" \
  "$work/bin/zvonar-launch" >/dev/null 2>&1 || true
check "the error window" "--error
--no-markup
--title=Zvonar
--text=Звонарь не запустился: cannot make the data folder $work/blocked/zvonar" \
  "$(cat "$work/dialog.log" 2>&1)"
rm -f "$work/dialog.log"
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/dialog:$PATH" XDG_DATA_HOME="$work/blocked" \
  HOME="$work/home" "$work/bin/zvonar-launch" >/dev/null 2>&1 || true
check "no window without a display" "" "$(cat "$work/dialog.log" 2>/dev/null)"

[ "$failures" -eq 0 ] && echo "launcher: all checks passed"
exit "$failures"
