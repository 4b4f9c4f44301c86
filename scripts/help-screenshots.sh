#!/usr/bin/env bash
# Takes the screenshots of the help pages, in English and in Russian: the
# main window holding a project of a few photos with one selected, the
# project settings wizard, the search results, and the program settings.
# Runs build/va under a virtual X server with a scratch home (the photos,
# the project and va.ini from scripts/screenshot-project.sh, the language
# in the per-user key), drives it with xdotool, and writes
# resources/help/eng/*.png and resources/help/rus/*.png.
#
# Needs: a built build/va with its language file, xvfb-run (xvfb), xdotool,
# ImageMagick's convert and import, exiftool. Usage:
# bash scripts/help-screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

for tool in xvfb-run xdotool convert import exiftool; do
  command -v "$tool" >/dev/null || { echo "help-screenshots: $tool is missing" >&2; exit 1; }
done
[ -x build/va ] && [ -f build/va.rus ] || { echo "help-screenshots: build/va or build/va.rus is missing; build first" >&2; exit 1; }

# The part that runs inside the virtual X server: va, the photos' folder,
# the folder the pictures go to.
shoot=$(mktemp)
trap 'rm -f "$shoot"' EXIT
cat > "$shoot" <<'INNER'
set -euo pipefail
va=$1 photos=$2 shots=$3
"$va" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
main=$(xdotool search --sync --onlyvisible --pid $pid --name '^Vantelo Ridud Udoruv - ' | head -1)
sleep 2

# Waits for a window of the program other than the main window.
dialog() {
  for _ in $(seq 50); do
    for w in $(xdotool search --onlyvisible --pid $pid --name '^Vantelo Ridud Udoruv - ' 2>/dev/null); do
      [ "$w" != "$main" ] && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  echo "help-screenshots: no dialog showed" >&2
  return 1
}
menu() {  # the menu at x on the menu bar, then the nth of its items
  xdotool mousemove --window "$main" "$1" 10 click 1
  sleep 0.5
  for _ in $(seq "$2"); do xdotool key Down; done
  xdotool key Return
}

# The recent project, its second picture selected.
xdotool mousemove --window "$main" 24 10 click 1
sleep 1
xdotool key 1
sleep 3
xdotool mousemove --window "$main" 362 100 click 1
sleep 2
import -window "$main" "$shots/main-window.png"

# Opens a dialog from the menus (as menu does), takes it as name.png and
# closes it with Escape.
dialog_shot() {
  menu "$1" "$2"
  local window
  window=$(dialog)
  sleep 1
  import -window "$window" "$shots/$3.png"
  xdotool key Escape
  sleep 1
}

# Project, Properties...: the wizard on its first page.
dialog_shot 24 6 wizard

# A search for the keyword "sea" in the photos' folder; a result chosen.
xdotool mousemove --window "$main" 88 163 click 1
xdotool type --delay 20 "sea"
xdotool mousemove --window "$main" 80 259 click 1
xdotool type --delay 5 "$photos"
xdotool mousemove --window "$main" 123 305 click 1
sleep 3
xdotool mousemove --window "$main" 343 100 click 1
sleep 1
import -window "$main" "$shots/search.png"

# Settings, Settings...: the program settings.
dialog_shot 85 1 settings
kill $pid
INNER

for language in eng rus; do
  scratch=$(mktemp -d)
  source scripts/screenshot-project.sh
  # A larger window and preview pane than the first start's, so the help
  # pane shows the search information.
  printf ';Automatically generated file. DO NOT MODIFY!!!\r\n\r\n[Position]\r\nWidth=820\r\nHeight=640\r\nLeft=20\r\nTop=20\r\nMView=250\r\nLView=177\r\n\r\n[MRU]\r\nCount=1\r\n0=%s\r\n' \
    "$project" > "$scratch/config/ZizudivOzad/Album/va.ini"
  mkdir -p "$scratch/config/Zizudivozad"
  code=EXE
  [ "$language" = rus ] && code=RUS
  printf '[General]\nLocalizerExt=%s\n' "$code" > "$scratch/config/Zizudivozad/Album.conf"
  mkdir -p "$scratch/shots"
  HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run TMPDIR=$scratch/tmp \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$shoot" "$root/build/va" "$photos" "$scratch/shots"
  for shot in main-window wizard search settings; do
    # Few colours keep the pictures small; the interface stays sharp.
    convert "$scratch/shots/$shot.png" -strip -colors 256 "PNG8:resources/help/$language/$shot.png"
    echo "help-screenshots: resources/help/$language/$shot.png"
  done
  rm -rf "$scratch"
done
