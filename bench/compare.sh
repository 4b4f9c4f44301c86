#!/usr/bin/env bash
# Publishing set against the least work the job needs on this machine and
# against other tools, on exactly the photos the engine publishes:
#
#   publish        build/bench/publish_bench: the engine's whole publish run
#                  (800-pixel pictures, 120-pixel thumbnails, pages)
#   floor          build/bench/publish_floor: libjpeg alone in one process,
#                  one thread per core: decode at the DCT scale publishing
#                  uses, the nearest pixel for resizing, both sizes encoded
#                  at quality 80; publishing cannot go below it
#   imagemagick    convert per photo, both sizes at quality 80 with its
#                  jpeg:size hint, as many processes at once as the engine
#                  has workers, each single-threaded
#   vipsthumbnail  the 800-pixel pictures only, as many processes as workers
#
# Every round runs all four, in an order that turns from round to round, so
# a machine that grows busier or quieter meets each alike; what is printed
# are the medians over the rounds of each round's ratios, and the processor
# cores each kept busy (processor time / wall time). Every contender must
# make a picture (and a thumbnail) of every photo published: otherwise the
# script stops with FAILED and says which one fell short.
#
#   bash bench/compare.sh [--rounds N] [--count N] [--photos DIR | --real]
#
# The photos: by default the 60 synthetic photos of 4000 x 3000 that
# publish_bench makes once in build/bench-data. --photos DIR takes every
# JPEG of a folder of one's own (names must differ). --real makes, once, a
# set of real photos in build/bench-data/real from Debian's wallpaper
# packages and uses it: the JPEG files of 200 KB or more (previews left
# out) of plasma-workspace-wallpapers, mate-backgrounds and ukui-wallpapers,
# 40 photos from 0.2 to 16 megapixels, some progressive. The packages are
# only downloaded and unpacked into a scratch folder, not installed:
#
#   apt-get download plasma-workspace-wallpapers mate-backgrounds ukui-wallpapers
#   dpkg-deb -x PACKAGE.deb DIR   (for each), then copy DIR's *.jpg of 200 KB
#   or more, screenshot.jpg excepted, under names made of their paths
#
# The machine should be quiet: other work running at the same time moves
# the ratios. The ratio that counts, publish / floor, is printed last.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"

rounds=5
count=60
photos=""
real=0
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --count) count="$2"; shift 2 ;;
    --photos) photos="$(cd "$2" && pwd)"; shift 2 ;;
    --real) real=1; shift ;;
    *) echo "usage: bash bench/compare.sh [--rounds N] [--count N] [--photos DIR | --real]" >&2; exit 2 ;;
  esac
done
((rounds >= 1)) || { echo "--rounds must be 1 or more" >&2; exit 2; }

need=()
[ -x /usr/bin/convert ] || need+=(imagemagick)
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
if ((${#need[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi
[ -x "$build/bench/publish_bench" ] && [ -x "$build/bench/publish_floor" ] || bash scripts/setup.sh

data="$build/bench-data"
if ((real)); then
  photos="$(pwd)/$data/real"
  if [ ! -f "$photos/complete" ]; then
    echo "making the real photos in $photos"
    scratch="$(mktemp -d)"
    (cd "$scratch" && apt-get download plasma-workspace-wallpapers mate-backgrounds ukui-wallpapers >/dev/null)
    mkdir -p "$photos"
    for deb in "$scratch"/*.deb; do
      dpkg-deb -x "$deb" "$scratch/tree"
    done
    find "$scratch/tree" -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) ! -name 'screenshot.*' -size +195k -print0 |
      while IFS= read -r -d '' f; do
        rel="${f#"$scratch/tree/"}"
        rel="${rel#usr/share/}"
        name="$(printf '%s' "$rel" | sed 's|/contents/images/|_|; s|/contents/images_dark/|_dark_|; s|/|_|g')"
        cp "$f" "$photos/$name"
      done
    rm -rf "$scratch"
    touch "$photos/complete"
  fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ -n "$photos" ]; then
  source=(--photos "$photos")
else
  source=(--data "$data" --count "$count")
fi

# A first run makes the synthetic photos if need be, warms the file cache
# and tells which photos the engine publishes and how many workers it has.
"$build/bench/publish_bench" "${source[@]}" --album "$work/engine" --list "$work/list" >"$work/first.txt"
workers=$(awk '/^workers/ { print $2 }' "$work/first.txt")
total=$(wc -l <"$work/list")
((total > 0)) || { echo "FAILED: the engine published no photo" >&2; exit 1; }
per=$(( (total + workers - 1) / workers ))
tr '\n' '\0' <"$work/list" >"$work/list0"

export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1 VIPS_CONCURRENCY=1
# The terminal's error output, for failures told while a contender's own
# error output goes to its messages file.
exec 3>&2

run_publish() {
  "$build/bench/publish_bench" "${source[@]}" --album "$work/out" --list "$work/list.again" >/dev/null
  cmp -s "$work/list" "$work/list.again" || { echo "FAILED: publish_bench took other photos" >&3; exit 1; }
}
run_floor() {
  xargs -0 "$build/bench/publish_floor" --out "$work/out" <"$work/list0" >/dev/null
}
run_imagemagick() {
  mkdir -p "$work/out/images" "$work/out/thumbnails"
  xargs -0 -P "$workers" -I{} sh -c '
    name=$(basename "$1")
    /usr/bin/convert -define jpeg:size=800x800 "$1" -resize 800x800 -quality 80 -write "$2/images/$name" \
      -resize 120x120 -quality 80 "$2/thumbnails/$name"' _ {} "$work/out" <"$work/list0"
}
run_vipsthumbnail() {
  mkdir -p "$work/out/images"
  xargs -0 -P "$workers" -n "$per" vipsthumbnail --size 800 -o "$work/out/images/%s.jpg[Q=80]" <"$work/list0"
}

# What a contender made: a picture of every photo, and a thumbnail of every
# photo where it makes thumbnails.
files_in() { find "$1" -maxdepth 1 -type f -name '*.jpg' 2>/dev/null | wc -l; }
check_made() {
  local who="$1" pictures thumbnails
  pictures=$(files_in "$work/out/images")
  if ((pictures != total)); then
    echo "FAILED: $who made $pictures pictures of $total photos" >&2
    exit 1
  fi
  if [ "$who" != vipsthumbnail ]; then
    thumbnails=$(files_in "$work/out/thumbnails")
    if ((thumbnails != total)); then
      echo "FAILED: $who made $thumbnails thumbnails of $total photos" >&2
      exit 1
    fi
  fi
}

contenders=(publish floor imagemagick vipsthumbnail)
TIMEFORMAT='%R %U %S'
for ((r = 0; r < rounds; r++)); do
  for ((k = 0; k < ${#contenders[@]}; k++)); do
    who=${contenders[$(( (r + k) % ${#contenders[@]} ))]}
    rm -rf "$work/out"
    # What a contender says on its error output (ImageMagick warns of
    # metadata it cannot parse) stays out of the timing.
    if ! { time "run_$who" 2>>"$work/$who.messages" ; } 2>"$work/time"; then
      echo "FAILED: $who ended with an error:" >&2
      tail -n 20 "$work/$who.messages" >&2
      exit 1
    fi
    check_made "$who"
    read -r wall user sys <"$work/time"
    echo "$r $wall $user $sys" >>"$work/$who.times"
  done
  printf 'round %d of %d:' "$((r + 1))" "$rounds"
  for who in "${contenders[@]}"; do
    printf ' %s %ss' "$who" "$(awk -v r="$r" '$1 == r { print $2 }' "$work/$who.times")"
  done
  echo
done

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The per-round ratio of publish's time to a contender's.
ratio() { join <(sort -k1,1 "$work/publish.times") <(sort -k1,1 "$work/$1.times") | awk '{ print $2 / $5 }' | median; }
seconds() { awk '{ print $2 }' "$work/$1.times" | median; }
busy() { awk '{ print ($3 + $4) / $2 }' "$work/$1.times" | median; }

echo "photos $total$( [ -n "$photos" ] && echo " from $photos" || echo " of 4000x3000 (synthetic)")"
echo "rounds $rounds; $workers workers, $(getconf _NPROCESSORS_ONLN) processors"
for who in "${contenders[@]}"; do
  printf '%-14s seconds %.3f, cores busy %.2f (medians)\n' "$who" "$(seconds "$who")" "$(busy "$who")"
done
printf 'publish / imagemagick %.3f\n' "$(ratio imagemagick)"
printf 'publish / vipsthumbnail %.3f\n' "$(ratio vipsthumbnail)"
printf 'publish / floor %.3f\n' "$(ratio floor)"
