#!/usr/bin/env bash
# Renders the start-up artwork resources/splash.svg into resources/splash.jpg,
# the 400 x 261 JPEG the splash window shows. The JPEG is committed, so the
# build does not need these tools: rsvg-convert (librsvg2-bin), ImageMagick's
# convert and the DejaVu Sans font (fonts-dejavu-core).
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in rsvg-convert convert; do
  command -v "$tool" >/dev/null || { echo "make-splash: $tool is missing" >&2; exit 1; }
done
fc-list | grep -q 'DejaVuSans-Bold' || { echo "make-splash: DejaVu Sans is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

rsvg-convert --width 400 --height 261 --background-color '#081528' \
  resources/splash.svg --output "$tmp/splash.png"
# -strip drops dates and other metadata so the same source gives the same file.
convert "$tmp/splash.png" -strip -alpha off -colorspace sRGB \
  -sampling-factor 1x1 -quality 92 resources/splash.jpg

size=$(identify -format '%wx%h' resources/splash.jpg)
[ "$size" = 400x261 ] || { echo "make-splash: got $size, expected 400x261" >&2; exit 1; }
echo "resources/splash.jpg: $size"
