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
source scripts/screenshot-project.sh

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
