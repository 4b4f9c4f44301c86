#!/usr/bin/env bash
# The program installed into a scratch prefix: the program folder, the
# launcher and the desktop entry are where they belong, and the installed
# program, started through its launcher under a virtual X server, shows its
# main window, runs from the installed folder with the styles and opens its
# project settings wizard.
set -uo pipefail
build="$1"
source "$(dirname "$0")/xvfb_session.sh"

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "cmake --install failed"; }

folder="$prefix/lib/vantelo-album"
for f in va libcabinet.so encoding.ini va.rus styles/default.cab styles/default.jpg \
         help/eng/index.html help/rus/index.html; do
  [ -f "$folder/$f" ] || fail "$folder/$f is not installed"
done
[ -x "$prefix/bin/vantelo-album" ] || fail "no launcher on $prefix/bin"
desktop="$prefix/share/applications/vantelo-album.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx "Exec=$prefix/bin/vantelo-album" "$desktop" || fail "the desktop entry does not start the launcher"
grep -qx "Icon=vantelo-album" "$desktop" || fail "the desktop entry names no icon"
wmclass=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wmclass" ] || fail "the desktop entry names no window class"
[ -f "$prefix/share/icons/hicolor/scalable/apps/vantelo-album.svg" ] || fail "no program icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
fi
# The installed program does not reach back into the build folder.
if readelf -d "$folder/va" | grep -q "$build"; then fail "the installed program searches the build folder"; fi

# Copies of the build's styles, cabinets and previews alike, and nothing else.
built=$(cd "$build/styles" && ls *.cab *.jpg | sort)
installed=$(cd "$folder/styles" && find . -type f | sed 's|^\./||' | sort)
[ "$built" = "$installed" ] || fail "installed styles: $installed; built: $built"
for f in $built; do
  cmp -s "$build/styles/$f" "$folder/styles/$f" || fail "style file $f differs"
done

# Started from elsewhere, as a desktop menu would.
cd "$scratch"
"$prefix/bin/vantelo-album" & pid=$!
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name "Vantelo Ridud Udoruv - default.vas" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  kill -0 $pid 2>/dev/null || fail "the installed program ended"
  sleep 0.1
done
[ -n "$window" ] || fail "the installed program shows no main window"
# The program folder it works from is the installed one: it has the styles.
exe=$(readlink -f "/proc/$(pgrep -P $pid -x va || echo $pid)/exe")
[ "$exe" = "$(readlink -f "$folder/va")" ] || fail "the running program is $exe"
echo "the installed program runs from $folder and shows its main window"
# Docks group the window with its launcher by the window class.
if command -v xprop >/dev/null; then
  classes=$(xprop -id "$window" WM_CLASS)
  [ "$classes" = "WM_CLASS(STRING) = \"$wmclass\", \"$wmclass\"" ] || fail "the window's class is $classes, the entry's $wmclass"
fi

# The project settings wizard (Project, Create...) with its style list
# open; the screenshot is kept in the build's Testing folder to look at.
xdotool mousemove --window "$window" 28 10 click 1
sleep 0.5
xdotool key Down Return
wizard=""
for _ in $(seq 1 50); do
  wizard=$(xdotool search --onlyvisible --name "Vantelo Ridud Udoruv - Project settings." 2>/dev/null | head -1)
  [ -n "$wizard" ] && break
  sleep 0.1
done
[ -n "$wizard" ] || fail "the installed program shows no project settings wizard"
xdotool mousemove --window "$wizard" 521 108 click 1
sleep 0.5
if command -v import >/dev/null; then
  mkdir -p "$build/Testing"
  import -window root "$build/Testing/installed-wizard-styles.png" && echo "screenshot: $build/Testing/installed-wizard-styles.png"
fi
kill $pid; wait $pid 2>/dev/null
exit 0
