#!/bin/sh
# Starts the album program from its own folder, where it finds its styles,
# encodings, language files and help.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/vantelo-album/va" "$@"
