#!/usr/bin/env bash
# Takes screenshots of the main window holding a project of a few photos:
# makes the photos with ImageMagick and a project file naming them in a
# scratch folder, starts build/va under a virtual X server with a scratch
# home whose va.ini lists that project as the recent one, opens it from the
# Project menu with xdotool, and saves docs/main-window.png (the window at
# its design size) and, when a second file is named, the window resized
# larger.
#
# Needs: a built build/va, xvfb-run (xvfb), xdotool, ImageMagick's convert
# and import. Usage: bash scripts/screenshot.sh [output.png [larger.png]]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-$root/docs/main-window.png}
large=${2:-}

for tool in xvfb-run xdotool convert import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing" >&2; exit 1; }
done
[ -x build/va ] || { echo "screenshot: build/va is missing; build first" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/Documents" "$scratch/config/ZizudivOzad/Album" "$scratch/run" "$scratch/tmp" \
  "$scratch/photos"
chmod 700 "$scratch/run"

# Photos: smooth colour fields with a horizon, each its own light.
i=0
for sky in skyblue-navy orange-purple lightyellow-darkgreen pink-steelblue khaki-sienna lavender-teal; do
  convert -size 640x480 -seed $((i + 7)) "plasma:$sky" -blur 0x2 \
    \( -size 640x160 gradient:'rgba(0,0,0,0)-rgba(0,40,0,0.7)' \) -gravity south -composite \
    -quality 88 "$scratch/photos/photo$i.jpg"
  i=$((i + 1))
done
convert -size 480x640 -seed 3 plasma:white-gray40 -quality 88 "$scratch/photos/portrait.jpg"

# The project file and the program settings, as the program writes them
# (CR LF line ends).
project=$scratch/home/Documents/Holiday.vas
{
  printf ';Automatically generated file. DO NOT MODIFY!!!\r\n\r\n'
  printf '[General]\r\nTargetFolder=%s\r\n\r\n' "$scratch/home/Documents/My Photo Albums/Holiday"
  printf '[Gallery]\r\nTitle=Holiday\r\nName=Holiday\r\n\r\n[Files]\r\n'
  n=0
  for photo in "$scratch"/photos/*.jpg; do
    printf '%d=%s\r\n' "$n" "$photo"
    n=$((n + 1))
  done
} > "$project"
{
  printf ';Automatically generated file. DO NOT MODIFY!!!\r\n\r\n'
  printf '[Position]\r\nWidth=593\r\nHeight=409\r\nLeft=20\r\nTop=20\r\nMView=113\r\nLView=177\r\n\r\n'
  printf '[MRU]\r\nCount=1\r\n0=%s\r\n' "$project"
} > "$scratch/config/ZizudivOzad/Album/va.ini"

# The part that runs inside the virtual X server.
cat > "$scratch/shoot.sh" <<'EOF'
set -euo pipefail
va=$1 shots=$2
"$va" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
win=$(xdotool search --sync --onlyvisible --name '^Vantelo Ridud Udoruv - ' | head -1)
sleep 2
# The Project menu is the first of the menu bar; its recent item 1 opens
# the project.
xdotool mousemove --window "$win" 24 10 click 1
sleep 1
xdotool key 1
# Thumbnails load in the background.
sleep 3
echo "screenshot: the window reads \"$(xdotool getwindowname "$win")\"" >&2
import -window "$win" "$shots/design.png"
xdotool windowsize "$win" 1000 720
sleep 3
import -window "$win" "$shots/large.png"
# Exit, the last item of the Project menu, closes the program as a user
# would; it is killed when it has not ended after ten seconds.
xdotool mousemove --window "$win" 24 10 click 1
sleep 1
xdotool key Up Return
for _ in $(seq 50); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.2
done
EOF

HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run TMPDIR=$scratch/tmp \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$scratch/shoot.sh" "$root/build/va" "$scratch"

mkdir -p "$(dirname "$out")"
convert "$scratch/design.png" -strip "$out"
echo "screenshot: $out"
if [ -n "$large" ]; then
  convert "$scratch/large.png" -strip "$large"
  echo "screenshot: $large"
fi
