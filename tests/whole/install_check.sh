#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks it like a packager would: the files in their
# places, the desktop entry valid and naming the installed program, the program starting from the
# install tree alone (its libraries found through its run path, with no library path set) until its
# window is painted; then builds the Debian package and reads its control data and its contents.
#
#   install_check.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/tolvane bin/tolvane-sound lib/tolvane/libApp.so.1 lib/tolvane/libAppCore.so.1 lib/tolvane/libAppPrint.so.1 lib/tolvane/libAppKeychain.so.1 \
         share/applications/tolvane.desktop share/tolvane/fonts/Pretendard-Regular.otf \
         share/tolvane/fonts/Pretendard-Black.otf share/tolvane/fonts/LICENSE.txt share/tolvane/sounds/new_order.wav; do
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
         ./usr/share/applications/tolvane.desktop ./usr/share/icons/hicolor/256x256/apps/tolvane.png; do
  grep -q " $f\( \|$\)" <<<"$contents" || fail "the package does not hold $f"
done
dpkg-deb -x "$deb" "$work/unpacked"
grep -qx "Exec=/usr/bin/tolvane" "$work/unpacked/usr/share/applications/tolvane.desktop" \
  || fail "the package's desktop entry does not start /usr/bin/tolvane"
echo "install and package: ok ($(basename "$deb"), $(du -k "$deb" | cut -f1) KiB)"
