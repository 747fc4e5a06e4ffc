#!/usr/bin/env bash
# The installer under Wine, as an administrator's install with the port driver handed in
# beside it: the programs go into Program Files\zvonar, the first Baza.db into
# %ProgramData%\zvonar, the Start menu and autostart entries start the program there, and the
# driver service is registered to start with the system and is running again after a
# restart of the session; the installed simulator runs in the data folder; the uninstaller
# takes the programs, the entries and the service away and leaves the timetable. Installed
# again with /RELAY, the Startup entry starts the relay program instead.
# Usage: installer_test.sh BUILD-DIR (the Windows build, with WINEPREFIX set)
set -euo pipefail
build=$1
(cd "$build" && cpack -G NSIS --config CPackConfig.cmake >/dev/null)
installer=$(find "$build" -maxdepth 1 -name 'zvonar-*-win64.exe' | head -n 1)
[ -n "$installer" ] || { echo "installer: no zvonar-*-win64.exe made" >&2; exit 1; }
echo "installer: $(basename "$installer"), $(($(stat -c %s "$installer") / 1024 / 1024)) MB"

fail() {
  echo "installer: $*" >&2
  exit 1
}

# The installer's script: the licence is the program's own, every page Russian.
script=$build/_CPack_Packages/win64/NSIS/project.nsi
grep -q -F "MUI_PAGE_LICENSE \"$(cd "$(dirname "$0")/../.." && pwd)/LICENSE\"" "$script" ||
  fail "the licence page does not show LICENSE"
[ "$(grep -c 'MUI_LANGUAGE "' "$script")" -eq 1 ] && grep -q 'MUI_LANGUAGE "Russian"' "$script" ||
  fail "the installer's pages are not Russian only"
# The program the finish page starts, to be found among the installed files below.
finish_run=$(sed -n "/^ *Function StartInstalledProgram/,/FunctionEnd/ s/.*Exec '\"\$INSTDIR\\\\\(.*\)\"'.*/\1/p" "$script")
[ -n "$finish_run" ] || fail "the finish page starts no program"

c=$WINEPREFIX/drive_c
programs="$c/Program Files/zvonar"
data="$c/ProgramData/zvonar"
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs"
# Wine spells it StartUp.
startup=$(find "$menu" -maxdepth 1 -type d -iname startup | head -n 1)
startup=${startup:-$menu/StartUp}
rm -rf "$programs" "$data"

service_state() {
  wine sc query lptwdmio 2>/dev/null | tr -d '\r' | awk '/STATE/ { print $NF }' || true
}
work=$(mktemp -d)
trap 'wine sc stop lptwdmio >/dev/null 2>&1 || true; wine sc delete lptwdmio >/dev/null 2>&1 || true
      rm -rf "$work"' EXIT
[ -z "$(service_state)" ] || fail "the driver service is registered before the install"

cp "$installer" "$build/tests/windows/LPTWDMIO.SYS" "$work/"
wine "$work/$(basename "$installer")" /S
for f in zvonar.exe zvonar-relay.exe zvonar-sim.exe zvonar-newdb.exe Uninstall.exe LPTWDMIO.SYS qt.conf \
  translations/qtbase_ru.qm fonts/LiberationSans-Bold.ttf "$finish_run"; do
  [ -e "$programs/$f" ] || fail "no $f in Program Files\\zvonar"
done
[ -s "$data/Baza.db" ] || fail "no first Baza.db in %ProgramData%\\zvonar"
# Each entry starts the program in the data folder (the link holds it as its working folder).
for lnk in "$menu/zvonar/Zvonar.lnk" "$menu/zvonar/Zvonar (реле).lnk" "$startup/Zvonar.lnk"; do
  [ -e "$lnk" ] || fail "no entry $lnk"
  grep -a -q -i 'C:\\ProgramData\\zvonar' <(tr -d '\0' <"$lnk") ||
    fail "the entry $(basename "$(dirname "$lnk")")/$(basename "$lnk") does not start in the data folder"
done
# The entry's target, as the link's text holds it.
starts() { grep -a -q -i -F "zvonar\\$1" <(tr -d '\0' <"$2"); }
starts zvonar.exe "$startup/Zvonar.lnk" || fail "the Startup entry does not start zvonar.exe"

# SERVICE_AUTO_START, from the program's folder, and started at once.
key='HKLM\System\CurrentControlSet\Services\lptwdmio'
registration=$(wine reg query "$key" 2>/dev/null | tr -d '\r' || true)
grep -q -E 'Start\s+REG_DWORD\s+0x2$' <<<"$registration" ||
  fail "the driver service does not start with the system: $registration"
grep -q -i -F 'C:\Program Files\zvonar\LPTWDMIO.SYS' <<<"$registration" ||
  fail "the driver service is not registered from Program Files\\zvonar: $registration"
[ "$(service_state)" = RUNNING ] || fail "the driver service was not started: $(service_state)"
# A restart: a new server, whose service manager starts what starts with the system.
wineserver -k
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1
[ "$(service_state)" = RUNNING ] || fail "the driver service is not running after a restart"

# The installed simulator runs the presence test on its ports and keeps running.
status=0
(cd "$data" && timeout 8 wine "$programs/zvonar-sim.exe" >"$build/installed-sim.txt" 2>&1) || status=$?
[ "$status" -eq 124 ] || fail "the installed simulator ended with status $status"
grep -q -F '$378 0x00 -> 0x55' "$build/installed-sim.txt" || fail "the installed simulator printed no presence test"

uninstall() {
  wine "$programs/Uninstall.exe" /S "_?=$(winepath -w "$programs")"
  # The uninstaller may go on in a process of its own after the one started here has ended,
  # and it takes the entries away after the files.
  for _ in $(seq 1 60); do
    [ -e "$programs/zvonar.exe" ] || [ -e "$menu/zvonar/Zvonar.lnk" ] || break
    sleep 0.5
  done
  for f in zvonar.exe zvonar-relay.exe zvonar-sim.exe zvonar-newdb.exe LPTWDMIO.SYS; do
    [ ! -e "$programs/$f" ] || fail "$f is still there after the uninstall"
  done
  for lnk in "$menu/zvonar/Zvonar.lnk" "$menu/zvonar/Zvonar (реле).lnk" "$startup/Zvonar.lnk"; do
    [ ! -e "$lnk" ] || fail "the entry $lnk is still there after the uninstall"
  done
  [ -z "$(service_state)" ] || fail "the driver service is still there after the uninstall: $(service_state)"
  [ -s "$data/Baza.db" ] || fail "the uninstall took the timetable away"
}
uninstall

wine "$work/$(basename "$installer")" /S /RELAY
starts zvonar-relay.exe "$startup/Zvonar.lnk" ||
  fail "with /RELAY the Startup entry does not start zvonar-relay.exe"
grep -a -q -i 'C:\\ProgramData\\zvonar' <(tr -d '\0' <"$startup/Zvonar.lnk") ||
  fail "with /RELAY the Startup entry does not start in the data folder"
uninstall
echo "installer: installed, ran and uninstalled; with /RELAY the relay program starts at sign-in"
