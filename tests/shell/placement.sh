#!/usr/bin/env bash
# The real program under a virtual X server of one 1280x1024 screen,
# started with a va.ini whose window place was saved on a screen that is
# gone and is larger than this screen: the window comes up wholly on it.
set -uo pipefail
va="$1"
source "$(dirname "$0")/xvfb_session.sh"

settings="$XDG_CONFIG_HOME/ZizudivOzad/Album"
mkdir -p "$settings"
printf '[Position]\r\nLeft=4000\r\nTop=3000\r\nWidth=3000\r\nHeight=2500\r\n' >"$settings/va.ini"

"$va" & pid=$!
# The window may be mapped anew once while the program starts: its place
# is read once it stands.
geometry=""
for _ in $(seq 1 100); do
  id=$(xdotool search --onlyvisible --pid "$pid" --name "Vantelo Ridud Udoruv - " 2>/dev/null | head -1)
  if [ -n "$id" ]; then
    sleep 0.3
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) && break
  fi
  sleep 0.1
done
[ -n "$geometry" ] || fail "no main window"
eval "$geometry"
kill $pid; wait $pid 2>/dev/null
echo "window at $X,$Y size ${WIDTH}x$HEIGHT"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 1024 ] ||
  fail "the window is not wholly on the screen"
