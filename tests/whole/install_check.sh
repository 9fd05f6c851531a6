#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks it like a packager would: the files in their
# places, the desktop entry and the AppStream metainfo valid and naming each other, the manual pages
# found by man, the changelog and the metainfo at the project's version, the program starting from
# the install tree alone (its libraries found through its run path, with no library path set) until
# its window is painted; then builds the Debian package, reads its control data and its contents,
# and has lintian read it: any error or warning fails (an override, should the package ever carry
# one, only with its reason in a comment right above it).
#
#   install_check.sh <build folder>
set -euo pipefail
build=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

metainfo=share/metainfo/com.pindumart.tolvane.metainfo.xml
for f in bin/tolvane bin/tolvane-sound lib/tolvane/libApp.so.1 lib/tolvane/libAppCore.so.1 lib/tolvane/libAppPrint.so.1 lib/tolvane/libAppKeychain.so.1 \
         share/applications/tolvane.desktop share/tolvane/fonts/Pretendard-Regular.otf \
         share/tolvane/fonts/Pretendard-Black.otf share/tolvane/fonts/LICENSE.txt "$metainfo" \
         share/tolvane/sounds/new_order.wav share/man/man1/tolvane.1.gz share/man/man1/tolvane-sound.1.gz \
         share/doc/tolvane/copyright share/doc/tolvane/changelog.gz; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
for n in 16 22 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${n}x${n}/apps/tolvane.png"
  [ -f "$icon" ] || fail "the ${n}x${n} icon was not installed"
  [ "$(head -c 4 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e47 ] || fail "the ${n}x${n} icon is not a PNG"
done
entry="$prefix/share/applications/tolvane.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate refused the desktop entry"
grep -qx "Exec=$prefix/bin/tolvane" "$entry" || fail "the desktop entry does not start the installed program"
grep -qx "Icon=tolvane" "$entry" || fail "the desktop entry has no icon"
grep -qx "StartupWMClass=tolvane" "$entry" || fail "the desktop entry does not name the window's class"
grep -q "^Name\[ko\]=핀두마트 사장님$" "$entry" || fail "the desktop entry has no Korean name"

# What software centres read: the metainfo valid (any issue but a pedantic one fails), launching the
# installed desktop entry, with a Korean name and summary, and its screenshot a picture of the
# repository's (the address names it by its place there).
meta="$prefix/$metainfo"
appstreamcli validate --no-net --strict "$meta" || fail "appstreamcli refused the metainfo"
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli refused the install tree"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$meta")
[ -n "$launchable" ] && [ -f "$prefix/share/applications/$launchable" ] \
  || fail "the metainfo launches '$launchable', which is not the installed desktop entry"
grep -q '<name xml:lang="ko">핀두마트 사장님</name>' "$meta" || fail "the metainfo has no Korean name"
grep -q '<summary xml:lang="ko">' "$meta" || fail "the metainfo has no Korean summary"
shot=$(sed -n 's|.*<image>https://[^<]*/screenshots/\([^</]*\)</image>.*|\1|p' "$meta")
[ -n "$shot" ] && [ "$(head -c 4 "$source/packaging/screenshots/$shot" | od -An -tx1 | tr -d ' \n')" = 89504e47 ] \
  || fail "the metainfo's screenshot '$shot' is not a picture in packaging/screenshots"

# The version everywhere it is written: the project's (the program reports it), the changelog's
# newest entry and the metainfo's newest release.
version=$(sed -n 's/^project(tolvane VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
changelog=$(zcat "$prefix/share/doc/tolvane/changelog.gz" | dpkg-parsechangelog -l - -S Version) \
  || fail "the changelog is not in Debian's form"
[ "$changelog" = "$version" ] || fail "the changelog's newest entry is $changelog, the project is at $version"
release=$(grep -o '<release version="[^"]*"' "$meta" | head -1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the metainfo's newest release is $release, the project is at $version"

# The manual pages: found by name in the prefix's manual folder, and read without a warning.
for page in tolvane tolvane-sound; do
  found=$(MANPATH="$prefix/share/man" man -w "$page") || fail "man does not find $page"
  [ "$found" = "$prefix/share/man/man1/$page.1.gz" ] || fail "man finds $page at $found"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$found" 2>&1 >/dev/null) \
    || fail "man cannot show the manual page of $page"
  [ -z "$warnings" ] || fail "the manual page of $page does not read cleanly: $warnings"
done

# The copyright file in Debian's machine-readable form, with the licences' texts as their files
# have them: the project's own and the typeface's, whose files it names.
copyright="$prefix/share/doc/tolvane/copyright"
grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright" \
  || fail "the copyright file is not in the machine-readable form"
grep -A2 -x "Files: assets/fonts/\*" "$copyright" | grep -qx "License: OFL-1.1" \
  || fail "the copyright file does not give the typeface's files the SIL Open Font License"
# body LICENCE: the text of that licence's own stanza (the one that starts with its License line),
# unindented (" ." is an empty line).
body() {
  awk -v l="License: $1" 'prev == "" && $0 == l {on = 1; next} on && !/^ / {exit} on {sub(/^ /, ""); sub(/^\.$/, ""); print} {prev = $0}' "$copyright"
}
# text FILE FIRST: the licence in FILE from the line that starts with FIRST, without blanks at line ends.
text() { sed -n "/^$2/,\$p" "$1" | sed 's/[[:space:]]*$//'; }
[ "$(body Expat)" = "$(text "$source/LICENSE" Permission)" ] || fail "the copyright file's Expat text is not LICENSE's"
[ "$(body OFL-1.1)" = "$(text "$source/assets/fonts/LICENSE.txt" "SIL OPEN FONT LICENSE")" ] \
  || fail "the copyright file's OFL text is not the typeface's licence"

# The installed program alone: a fresh home, no library path, started from another folder.
mkdir -p "$work/home" "$work/run" && chmod 700 "$work/run"
log="$work/program.log"
(cd / && exec env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
  QT_LOGGING_RULES="tolvane.startup.debug=true" "$prefix/bin/tolvane" >"$log" 2>&1) &
pid=$!
for _ in $(seq 100); do
  grep -q "first paint of the window" "$log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
painted=0
grep -q "first paint of the window" "$log" && painted=1
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ "$painted" = 1 ] || { cat "$log" >&2; fail "the installed program did not paint its window"; }
grep -q "fonts registered" "$log" || { cat "$log" >&2; fail "the installed program did not find its typeface"; }
libs=$(ldd "$prefix/bin/tolvane")
grep -qF "libApp.so.1 => $prefix/bin/../lib/tolvane/libApp.so.1" <<<"$libs" \
  || fail "the installed program does not take its library from the install tree"

# The Debian package.
cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >/dev/null
deb=$(ls "$work"/package/tolvane_*.deb)
info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb")
grep -q "^ Package: tolvane$" <<<"$info" || fail "the package is not named tolvane"
grep -Eq "^ Depends: .*libqt6core6 \(>= [0-9.]+\)" <<<"$info" || fail "the package's dependencies were not computed"
grep -Eq "^ Depends: .*libqt6widgets6" <<<"$info" || fail "the package does not depend on Qt Widgets"
# The sound helper on Linux: libcanberra (and the Pulse driver it loads) and libspeechd, none of Qt.
if ! grep -q "libQt6" <<<"$(ldd "$prefix/bin/tolvane-sound")"; then
  for d in libcanberra0 libcanberra-pulse libspeechd2; do
    grep -Eq "^ Depends: .*\b$d\b" <<<"$info" || fail "the package does not depend on $d"
  done
  ! grep -Eq "^ Depends: .*(libqt6multimedia6|libqt6texttospeech6)" <<<"$info" \
    || fail "the package still depends on Qt Multimedia or TextToSpeech, which nothing links"
fi
for f in ./usr/bin/tolvane ./usr/bin/tolvane-sound ./usr/lib/tolvane/libApp.so.1.0.0 ./usr/share/tolvane/sounds/new_order.wav \
         ./usr/share/applications/tolvane.desktop ./usr/share/icons/hicolor/256x256/apps/tolvane.png \
         ./usr/share/metainfo/com.pindumart.tolvane.metainfo.xml ./usr/share/man/man1/tolvane.1.gz \
         ./usr/share/doc/tolvane/copyright ./usr/share/doc/tolvane/changelog.gz; do
  grep -q " $f\( \|$\)" <<<"$contents" || fail "the package does not hold $f"
done
dpkg-deb -x "$deb" "$work/unpacked"
grep -qx "Exec=/usr/bin/tolvane" "$work/unpacked/usr/share/applications/tolvane.desktop" \
  || fail "the package's desktop entry does not start /usr/bin/tolvane"
desktop-file-validate "$work/unpacked/usr/share/applications/tolvane.desktop" \
  || fail "desktop-file-validate refused the package's desktop entry"
appstreamcli validate --no-net --strict "$work/unpacked/usr/share/metainfo/com.pindumart.tolvane.metainfo.xml" \
  || fail "appstreamcli refused the package's metainfo"
# man tolvane once the package is installed: the pages in the folder man searches under /usr.
[ "$(MANPATH="$work/unpacked/usr/share/man" man -w tolvane)" = "$work/unpacked/usr/share/man/man1/tolvane.1.gz" ] \
  || fail "man does not find tolvane in the package"
# No maintainer script: nothing the package installs needs one (the libraries in /usr/lib/tolvane are
# found through the programs' run paths, not through ldconfig's cache).
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E '(pre|post)(inst|rm)$' || true)
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"
# Debian's package checker: no error and no warning. An override hides a finding, so each one says
# why it is right, in a comment on the line above it.
overrides="$work/unpacked/usr/share/lintian/overrides/tolvane"
if [ -f "$overrides" ]; then
  unexplained=$(awk '!/^#/ && NF && prev !~ /^#/ {print} {prev = $0}' "$overrides")
  [ -z "$unexplained" ] || fail "lintian overrides without their reason: $unexplained"
fi
lintian --fail-on error,warning --display-level ">=warning" --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings"; }
echo "install and package: ok ($(basename "$deb"), $(du -k "$deb" | cut -f1) KiB)"
