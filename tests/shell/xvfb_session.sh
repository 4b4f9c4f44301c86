# Sourced by the tests that run the real program under a virtual X server:
# skips (77) without the tools, starts a server of its own, and gives the
# script a scratch home that is removed at the end, with the per-user
# folders inside it, so that nothing of the machine's user is touched.
# Defines scratch and fail.
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "Xvfb or xdotool missing"; exit 77
fi

scratch=$(mktemp -d)
xvfb=""
trap 'kill -9 $(jobs -p) $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT

# The server picks a free display itself and names it once it listens:
# xvfb-run -a guesses a number from the lock files first, and two tests
# started at the same moment can guess the same one.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
disown "$xvfb"
display=""
read -r -t 30 -u "$displayfd" display || true
exec {displayfd}<&-
[ -n "$display" ] || { cat "$scratch/xvfb.log"; echo "FAIL: the virtual X server did not start"; exit 1; }
export DISPLAY=":$display"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" TMPDIR="$scratch/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
fail() { echo "FAIL: $*"; exit 1; }
