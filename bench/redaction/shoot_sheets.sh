#!/usr/bin/env bash
# Writes the contacts sheets into OUT_FOLDER and shoots each one as the office
# program shows it, each on an X server of its own, three at a time:
#   bench/redaction/shoot_sheets.sh OUT_FOLDER
# Leaves OUT_FOLDER/sheet-<scheme>-<px>.png beside the documents and items.tsv.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: shoot_sheets.sh OUT_FOLDER}
command -v soffice >/dev/null || { echo "install libreoffice-calc (and hunspell-en-us for its spelling check)" >&2; exit 1; }
python3 "$here/contact_sheets.py" "$out"
# A lock file an earlier run left beside a document opens it with a question
# over the sheet.
rm -f "$out"/.~lock.sheet-*
status=0
for doc in "$out"/sheet-*.fods; do
  python3 "$here/shoot.py" --out "${doc%.fods}.png" -- soffice --calc "$doc" &
  while [ "$(jobs -rp | wc -l)" -ge 3 ]; do wait -n || status=1; done
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || status=1; done
rm -f "$out"/.~lock.sheet-*
exit $status
