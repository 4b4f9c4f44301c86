#!/usr/bin/env bash
# Installs what the build and the tests need (only what is missing), then
# configures and builds the program folder in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config
  # Qt 6, with SVG icons and the translation tools
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-l10n-tools qt6-tools-dev-tools
  # Qt's own texts (dialog buttons, file dialogs) in the interface languages
  qt6-translations-l10n
  # the desktop's icon theme, a window system for the tests that need one
  adwaita-icon-theme hicolor-icon-theme xvfb xauth xdotool x11-utils
  # checks the installed desktop entry
  desktop-file-utils
  # pictures
  libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev zlib1g-dev
  libopenjp2-7-dev libtiff-dev libgif-dev
  # cabinets
  libmspack-dev gcab libgcab-dev
  # tests and the peers they compare with
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libimage-exiftool-perl exiv2 libjpeg-turbo-progs cabextract imagemagick libvips-tools
  python3 python3-html5lib chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_type="${BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" ${CMAKE_EXTRA_ARGS:-}
# Ninja runs as many compilers at once as there are processors (and two
# more); CMAKE_BUILD_PARALLEL_LEVEL=N, which cmake --build passes on as -j N,
# keeps a small machine to N.
cmake --build build
