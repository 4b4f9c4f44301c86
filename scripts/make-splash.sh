#!/usr/bin/env bash
# Renders the program's artwork: resources/splash.svg into resources/splash.jpg,
# the 400 x 261 JPEG the splash window shows, and resources/about-banner.svg
# into resources/about-banner.png, the about box's 438 x 79 banner. The
# rendered files are committed, so the build does not need these tools:
# rsvg-convert (librsvg2-bin), ImageMagick's convert and the DejaVu Sans
# font (fonts-dejavu-core).
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in rsvg-convert convert; do
  command -v "$tool" >/dev/null || { echo "make-splash: $tool is missing" >&2; exit 1; }
done
fc-list | grep -q 'DejaVuSans-Bold' || { echo "make-splash: DejaVu Sans is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# render SVG WIDTH HEIGHT BACKGROUND OUTPUT CONVERT-OPTIONS...
render() {
  local svg=$1 width=$2 height=$3 background=$4 out=$5
  shift 5
  rsvg-convert --width "$width" --height "$height" --background-color "$background" \
    "$svg" --output "$tmp/render.png"
  # -strip drops dates and other metadata so the same source gives the same file.
  convert "$tmp/render.png" -strip -alpha off "$@" "$out"
  local size
  size=$(identify -format '%wx%h' "$out")
  [ "$size" = "${width}x${height}" ] || { echo "make-splash: $out is $size, expected ${width}x${height}" >&2; exit 1; }
  echo "$out: $size"
}

render resources/splash.svg 400 261 '#081528' resources/splash.jpg \
  -colorspace sRGB -sampling-factor 1x1 -quality 92
render resources/about-banner.svg 438 79 '#0b1d38' resources/about-banner.png \
  -define png:exclude-chunks=date,time
