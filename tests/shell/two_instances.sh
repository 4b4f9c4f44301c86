#!/usr/bin/env bash
# Two copies of the real program under a virtual X server: the second one
# ends at once without a window while the first keeps running, and a first
# copy that was killed does not block the next start.
set -uo pipefail
va="$1"
source "$(dirname "$0")/xvfb_session.sh"

# Waits until a window of the process is mapped; answers its id.
window_of() {
  local pid=$1
  for _ in $(seq 1 100); do
    local id
    id=$(xdotool search --onlyvisible --pid "$pid" --name "Vantelo Ridud Udoruv - " 2>/dev/null | head -1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

"$va" & first=$!
window_of $first >/dev/null || fail "the first copy shows no main window"
sleep 0.5
windows_before=$(xdotool search --onlyvisible --name . 2>/dev/null | sort)

start=$(date +%s%N)
"$va" & second=$!
# The second copy must end by itself within a second.
for _ in $(seq 1 20); do kill -0 $second 2>/dev/null || break; sleep 0.05; done
if kill -0 $second 2>/dev/null; then fail "the second copy still runs after a second"; fi
wait $second; status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ $status -eq 0 ] || fail "the second copy ended with $status"
windows_after=$(xdotool search --onlyvisible --name . 2>/dev/null | sort)
[ "$windows_after" = "$windows_before" ] || fail "the second copy left a window"
kill -0 $first 2>/dev/null || fail "the first copy ended"
echo "second copy ended after ${elapsed_ms} ms without a window; the first runs on"

# A killed first copy leaves no owner behind.
kill -9 $first; wait $first 2>/dev/null
"$va" & third=$!
window_of $third >/dev/null || fail "a start after a killed copy shows no main window"
kill -0 $third 2>/dev/null || fail "the start after a killed copy ended"
kill $third; wait $third 2>/dev/null
echo "a start after a killed copy runs normally"
