#!/usr/bin/env bash
# Refreshes the translation sources resources/va_*.ts from the texts of the
# code: the window layouts (.ui) and tr() texts of the shell, the visual
# components and the engine's message table. New texts come in unfinished,
# texts gone from the code are dropped. Translate the unfinished ones (Qt
# Linguist, or by hand in the .ts), then build: lrelease compiles each
# source into the language file beside the program (va.rus).
set -euo pipefail
cd "$(dirname "$0")/.."

lupdate=$(command -v lupdate || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || { echo "update-translations: lupdate is missing (qt6-l10n-tools)" >&2; exit 1; }

for ts in resources/va_*.ts; do
  "$lupdate" -silent -no-obsolete -locations none -extensions cpp,h,ui \
    shell components engine -ts "$ts"
  unfinished=$(grep -c 'type="unfinished"' "$ts" || true)
  echo "$ts: $unfinished text(s) still to translate"
done
