#!/usr/bin/env bash
# The installer under Wine: a silent install puts the programs into Program Files\zvonar, a
# Start menu entry and a first Baza.db into the user's data folder; the installed simulator
# starts there; the uninstaller takes the programs and the entry away and leaves the timetable.
# Usage: installer_test.sh BUILD-DIR (the Windows build, with WINEPREFIX set)
set -euo pipefail
build=$1
(cd "$build" && cpack -G NSIS --config CPackConfig.cmake >/dev/null)
installer=$(find "$build" -maxdepth 1 -name 'zvonar-*-win64.exe' | head -n 1)
[ -n "$installer" ] || { echo "installer: no zvonar-*-win64.exe made" >&2; exit 1; }
echo "installer: $(basename "$installer"), $(($(stat -c %s "$installer") / 1024 / 1024)) MB"

c=$WINEPREFIX/drive_c
programs="$c/Program Files/zvonar"
data="$c/users/$(id -un)/AppData/Local/zvonar"
entry=$(printf '%s\n' "$c"/ProgramData/Microsoft/Windows/'Start Menu'/Programs/zvonar/Zvonar.lnk \
  "$c/users/$(id -un)"/AppData/Roaming/Microsoft/Windows/'Start Menu'/Programs/zvonar/Zvonar.lnk)
rm -rf "$programs" "$data"

fail() {
  echo "installer: $*" >&2
  exit 1
}
wine "$installer" /S
for f in zvonar.exe zvonar-sim.exe zvonar-newdb.exe Uninstall.exe qt.conf translations/qtbase_ru.qm; do
  [ -e "$programs/$f" ] || fail "no $f in Program Files\\zvonar"
done
[ -s "$data/Baza.db" ] || fail "no first Baza.db in the data folder"
found=""
while IFS= read -r lnk; do
  if [ -e "$lnk" ]; then found=$lnk; fi
done <<<"$entry"
[ -n "$found" ] || fail "no Start menu entry"
# The entry starts the program in the data folder (the link holds it as its working folder).
grep -a -q -i "AppData.Local.zvonar" <(tr -d '\0' <"$found") || fail "the entry's working folder is not the data folder"

# The installed simulator runs the presence test on its ports and keeps running.
status=0
(cd "$data" && timeout 8 wine "$programs/zvonar-sim.exe" >"$build/installed-sim.txt" 2>&1) || status=$?
[ "$status" -eq 124 ] || fail "the installed simulator ended with status $status"
grep -q -F '$378 0x00 -> 0x55' "$build/installed-sim.txt" || fail "the installed simulator printed no presence test"

wine "$programs/Uninstall.exe" /S "_?=$(winepath -w "$programs")"
# The uninstaller may go on in a process of its own after the one started here has ended.
for _ in $(seq 1 60); do
  [ -e "$programs/zvonar.exe" ] || break
  sleep 0.5
done
for f in zvonar.exe zvonar-sim.exe zvonar-newdb.exe; do
  [ ! -e "$programs/$f" ] || fail "$f is still there after the uninstall"
done
[ ! -e "$found" ] || fail "the Start menu entry is still there after the uninstall"
[ -s "$data/Baza.db" ] || fail "the uninstall took the timetable away"
echo "installer: installed, ran and uninstalled"
