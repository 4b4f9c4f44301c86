# Sourced by the screenshot scripts: a scratch home for the program under a
# virtual X server with a project of a few photos listed as its recent
# project. Expects scratch (an empty folder) to be set; defines project and
# photos and writes the photos, the project file and va.ini.
#
# Needs ImageMagick's convert; with exiftool the photos also carry search
# information (name, keywords, category).

mkdir -p "$scratch/home/Documents" "$scratch/config/ZizudivOzad/Album" "$scratch/run" "$scratch/tmp" \
  "$scratch/photos"
chmod 700 "$scratch/run"
photos=$scratch/photos

# Photos: smooth colour fields with a horizon, each its own light.
i=0
for sky in skyblue-navy orange-purple lightyellow-darkgreen pink-steelblue khaki-sienna lavender-teal; do
  convert -size 640x480 -seed $((i + 7)) "plasma:$sky" -blur 0x2 \
    \( -size 640x160 gradient:'rgba(0,0,0,0)-rgba(0,40,0,0.7)' \) -gravity south -composite \
    -quality 88 "$photos/photo$i.jpg"
  i=$((i + 1))
done
convert -size 480x640 -seed 3 plasma:white-gray40 -quality 88 "$photos/portrait.jpg"

if command -v exiftool >/dev/null; then
  names=("Morning sea" "Sunset" "Meadow" "Harbour" "Dunes" "Lagoon")
  words=("sea, morning" "sunset, sky" "meadow, summer" "sea, harbour" "sand, summer" "sea, lagoon")
  for i in 0 1 2 3 4 5; do
    exiftool -q -m -overwrite_original -IPTC:Caption-Abstract="${names[$i]}" -sep ", " \
      -IPTC:Keywords="${words[$i]}" -IPTC:Category="HOL" "$photos/photo$i.jpg"
  done
fi

# The project file and the program settings, as the program writes them
# (CR LF line ends).
project=$scratch/home/Documents/Holiday.vas
{
  printf ';Automatically generated file. DO NOT MODIFY!!!\r\n\r\n'
  printf '[General]\r\nTargetFolder=%s\r\n\r\n' "$scratch/home/Documents/My Photo Albums/Holiday"
  printf '[Gallery]\r\nTitle=Holiday\r\nName=Holiday\r\n\r\n[Files]\r\n'
  n=0
  for photo in "$photos"/*.jpg; do
    printf '%d=%s\r\n' "$n" "$photo"
    n=$((n + 1))
  done
} > "$project"
{
  printf ';Automatically generated file. DO NOT MODIFY!!!\r\n\r\n'
  printf '[Position]\r\nWidth=593\r\nHeight=409\r\nLeft=20\r\nTop=20\r\nMView=113\r\nLView=177\r\n\r\n'
  printf '[MRU]\r\nCount=1\r\n0=%s\r\n' "$project"
} > "$scratch/config/ZizudivOzad/Album/va.ini"
