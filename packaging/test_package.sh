#!/bin/sh
# Builds the Debian package, unpacks it and checks what an installed system gets from it:
# every file, the control fields, the metadata, a first database made by the unpacked tool, a
# start of the unpacked launcher, and lintian --pedantic with nothing to say.
# usage: test_package.sh <cpack> <CPackConfig.cmake> <scratch folder> [hardened: 1 or 0]
# A build without Debian's hardening flags (an instrumented build, say) is checked without
# lintian's hardening notes.
set -eu
cpack=$1
config=$2
work=$3
hardened=${4:-1}
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli sqlite3 file; do
  command -v "$tool" >/dev/null || {
    echo "missing $tool: run scripts/setup"
    exit 1
  }
done

"$cpack" --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
set -- "$work"/out/zvonar_*.deb
if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
  echo "expected one package, found: $*"
  exit 1
fi
deb=$1
echo "package: $(basename "$deb")"

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zvonar ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = education ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
echo "Depends: $depends"
case $depends in *fonts-liberation2*) ;; *) fail "Depends lacks fonts-liberation2" ;; esac
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/xdg/autostart/zvonar.desktop ||
  fail "the autostart entry is not a conffile"

root=$work/root
dpkg-deb -x "$deb" "$root"

# The files, with the programs that this tree builds.
bindir=$root/usr/bin
programs=""
for program in zvonar zvonar-sim zvonar-newdb; do
  if [ -x "$bindir/$program" ]; then
    programs="$programs $program"
    file -b "$bindir/$program" | grep -q '^ELF' || fail "$program is not an ELF program"
  else
    echo "note: $program is not built in this tree"
  fi
done
# shlibdeps found the libraries the programs link.
[ -z "$programs" ] || case $depends in *libc6*) ;; *) fail "Depends lacks libc6" ;; esac
if [ -x "$bindir/zvonar" ] || [ -x "$bindir/zvonar-sim" ]; then
  case $depends in *libqt6widgets6*) ;; *) fail "Depends lacks Qt" ;; esac
fi

for path in \
  usr/bin/zvonar-launch \
  usr/share/applications/zvonar.desktop \
  etc/xdg/autostart/zvonar.desktop \
  usr/lib/modules-load.d/zvonar.conf \
  usr/share/icons/hicolor/scalable/apps/zvonar.svg \
  usr/share/man/man1/zvonar.1.gz \
  usr/share/man/ru/man1/zvonar.1.gz \
  usr/share/metainfo/io.github.zvonar.zvonar.metainfo.xml \
  usr/share/doc/zvonar/copyright \
  usr/share/doc/zvonar/changelog.gz \
  usr/share/doc/zvonar/operators.md; do
  [ -f "$root/$path" ] || fail "missing /$path"
done
[ -x "$bindir/zvonar-launch" ] || fail "zvonar-launch is not executable"
for program in $programs zvonar-launch; do
  for mandir in man/man1 man/ru/man1; do
    [ -e "$root/usr/share/$mandir/$program.1.gz" ] || fail "no $mandir page for $program"
  done
done
# Every picture the guide shows is beside it.
grep -o '](images/[^)]*)' "$root/usr/share/doc/zvonar/operators.md" | sed 's/^](//; s/)$//' |
  sort -u >"$work/guide-images"
[ -s "$work/guide-images" ] || fail "the guide shows no pictures"
while read -r image; do
  [ -f "$root/usr/share/doc/zvonar/$image" ] || fail "the guide's $image is not in the package"
done <"$work/guide-images"
grep -q 'GPL-3.0+' "$root/usr/share/doc/zvonar/copyright" || fail "copyright names no GPL-3.0+"
for size in 16 32 48 64 128; do
  png=$root/usr/share/icons/hicolor/${size}x$size/apps/zvonar.png
  file -b "$png" 2>/dev/null | grep -q "^PNG image data, $size x $size," ||
    fail "no $size px icon: $(file -b "$png" 2>&1)"
done

# The entries.
menu=$root/usr/share/applications/zvonar.desktop
autostart=$root/etc/xdg/autostart/zvonar.desktop
desktop-file-validate "$menu" "$autostart" | grep -v ': hint: ' || true
desktop-file-validate "$menu" "$autostart" >/dev/null || fail "desktop-file-validate"
for line in Name=Zvonar 'Name\[ru\]=.*' 'Comment=.*' 'Comment\[ru\]=.*' \
  'Categories=Education;Utility;' Exec=zvonar-launch Icon=zvonar; do
  grep -qx "$line" "$menu" || fail "menu entry lacks $line"
done
grep -qx Exec=zvonar-launch "$autostart" || fail "autostart entry does not start the launcher"
grep -qx Hidden=true "$autostart" || fail "autostart entry is not off by default"
for module in parport_pc ppdev; do
  grep -qx "$module" "$root/usr/lib/modules-load.d/zvonar.conf" || fail "$module is not loaded at boot"
done

# The metadata software centres read: valid, naming the menu entry the package installs.
metainfo=$root/usr/share/metainfo/io.github.zvonar.zvonar.metainfo.xml
# Clean means no note at all, pedantic ones included.
appstreamcli validate --pedantic --no-net --explain "$metainfo" >"$work/appstream.log" 2>&1 || true
if ! grep -q 'Validation was successful\.$' "$work/appstream.log"; then
  cat "$work/appstream.log"
  fail "appstreamcli validate"
fi
desktop_id=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$root/usr/share/applications/$desktop_id" ] || fail "metainfo names '$desktop_id'"
grep -q "<release version=\"$(field Version)\"" "$metainfo" || fail "metainfo lacks release $(field Version)"

# A first database from the unpacked tool: both tables with 40 columns and one record.
if [ -x "$bindir/zvonar-newdb" ]; then
  mkdir "$work/db"
  (cd "$work/db" && "$bindir/zvonar-newdb" --help >/dev/null) || fail "zvonar-newdb --help failed"
  [ ! -e "$work/db/Baza.db" ] || fail "zvonar-newdb --help made a database"
  [ "$(cd "$work/db" && "$bindir/zvonar-newdb" --version)" = "zvonar-newdb $(field Version)" ] ||
    fail "zvonar-newdb --version does not name $(field Version)"
  (cd "$work/db" && "$bindir/zvonar-newdb") || fail "zvonar-newdb failed"
  db=$work/db/Baza.db
  for table in zvon vkl; do
    columns=$(sqlite3 "$db" "SELECT count(*) FROM pragma_table_info('$table')")
    records=$(sqlite3 "$db" "SELECT count(*) FROM $table")
    [ "$columns" = 40 ] || fail "$table has $columns columns"
    [ "$records" = 1 ] || fail "$table has $records records"
  done
  before=$(cksum <"$db")
  if (cd "$work/db" && "$bindir/zvonar-newdb") >/dev/null 2>&1; then
    fail "zvonar-newdb overwrote an existing Baza.db"
  fi
  [ "$(cksum <"$db")" = "$before" ] || fail "zvonar-newdb changed an existing Baza.db"
fi

# The unpacked launcher starts the simulator in a new data folder with a first database,
# and the program is still running when it is stopped.
if [ -x "$bindir/zvonar-sim" ] && [ -x "$bindir/zvonar-newdb" ]; then
  status=0
  env XDG_DATA_HOME="$work/xdg" QT_QPA_PLATFORM=offscreen \
    timeout 3 "$bindir/zvonar-launch" --sim >"$work/sim.log" 2>&1 || status=$?
  [ "$status" = 124 ] || {
    fail "zvonar-launch --sim ended with $status instead of running"
    cat "$work/sim.log"
  }
  [ -f "$work/xdg/zvonar/Baza.db" ] || fail "zvonar-launch made no Baza.db"
fi

[ "$("$bindir/zvonar-launch" --version)" = "zvonar-launch $(field Version)" ] ||
  fail "zvonar-launch --version does not name $(field Version)"

# lintian, pedantic: any tag fails, info and pedantic ones too. Running as root earns a
# notice about the run only.
unhardened='^$'
[ "$hardened" = 1 ] || unhardened=': hardening-no-'
lintian --pedantic --display-info --tag-display-limit 0 "$deb" 2>&1 |
  grep -v -e 'running with root privileges' -e "$unhardened" >"$work/lintian.log" || true
if [ -s "$work/lintian.log" ]; then
  cat "$work/lintian.log"
  fail "lintian --pedantic has something to say"
fi

[ "$failures" -eq 0 ] && echo "package: all checks passed"
exit "$failures"
