#!/usr/bin/env bash
# Publishes the benchmark pictures with the engine, then makes the same
# sizes of the same pictures with ImageMagick (800 and 120 pixels, quality
# 80, with its jpeg:size hint) and with vipsthumbnail (800 pixels only),
# each with as many parallel processes as the engine has workers, every
# process single-threaded like a worker, and times libjpeg's decode alone
# at the same scale (djpeg), the floor of all three. Prints the time ratios
# last.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"

need=()
[ -x /usr/bin/convert ] || need+=(imagemagick)
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
command -v djpeg >/dev/null || need+=(libjpeg-turbo-progs)
if ((${#need[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi
[ -x "$build/bench/publish_bench" ] || bash scripts/setup.sh

data="$build/bench-data"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# The engine; its run also makes the pictures the first time.
"$build/bench/publish_bench" --data "$data" --album "$work/engine" --count 60 >/dev/null
start=$(now)
"$build/bench/publish_bench" --data "$data" --album "$work/engine" --count 60 | tee "$work/engine.txt"
engine_total=$(elapsed "$start" "$(now)")
engine=$(awk '/^seconds/ { print $2 }' "$work/engine.txt")
workers=$(awk '/^workers/ { print $2 }' "$work/engine.txt")

export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1 VIPS_CONCURRENCY=1

mkdir -p "$work/im/images" "$work/im/thumbnails"
start=$(now)
find "$data" -name '*.jpg' -print0 | sort -z |
  xargs -0 -P "$workers" -I{} sh -c '
    name=$(basename "$1")
    /usr/bin/convert -define jpeg:size=800x600 "$1" -resize 800x800 -quality 80 -write "$2/images/$name" \
      -resize 120x120 -quality 80 "$2/thumbnails/$name"' _ {} "$work/im"
imagemagick=$(elapsed "$start" "$(now)")

mkdir -p "$work/vips"
count=$(find "$data" -name '*.jpg' | wc -l)
per=$(( (count + workers - 1) / workers ))
start=$(now)
find "$data" -name '*.jpg' -print0 | sort -z |
  xargs -0 -P "$workers" -n "$per" vipsthumbnail --size 800 -o "$work/vips/%s.jpg[Q=80]"
vips=$(elapsed "$start" "$(now)")

# The floor under every one of them: libjpeg's decode of the pictures at
# the DCT scale the 800-pixel versions need, nothing else.
start=$(now)
find "$data" -name '*.jpg' -print0 | sort -z |
  xargs -0 -P "$workers" -n "$per" sh -c 'for f; do djpeg -scale 1/4 -outfile /dev/null "$f"; done' _
decode=$(elapsed "$start" "$(now)")

echo "engine seconds $engine_total (publishing alone $engine)"
echo "imagemagick seconds $imagemagick"
echo "vipsthumbnail seconds $vips"
echo "decoding alone (djpeg) seconds $decode"
awk -v e="$engine_total" -v i="$imagemagick" -v v="$vips" -v d="$decode" 'BEGIN {
  printf "engine/imagemagick %.3f\n", e / i
  printf "engine/vipsthumbnail %.3f\n", e / v
  printf "engine/decoding alone %.3f\n", e / d
}'
