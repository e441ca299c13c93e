#!/usr/bin/env bash
# Writes the text editor's and the browsers' pages into OUT_FOLDER (see
# text_pages.py) and shoots them, each program on an X server of its own:
#   bench/redaction/shoot_text_pages.sh OUT_FOLDER
# mousepad-<face>-<scheme>.png: the notes in mousepad, Nimbus Sans 16 px and
# Liberation Serif 13 px, in its classic (light) and oblivion (dark) schemes;
# firefox-<scheme>-<px>.png, chromium-<scheme>-<px>.png: the directory pages.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "${1:?usage: shoot_text_pages.sh OUT_FOLDER}" && cd "$1" && pwd)
python3 "$here/text_pages.py" "$out"
shoot() { python3 "$here/shoot.py" --size 1000x700 "$@"; }
status=0
# The editor's font, colour scheme and window size go in a settings file of
# its own HOME (shoot.py gives each program one).
cat > "$out/mousepad.sh" <<'EOS'
#!/bin/sh
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
cat > "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<EOK
[org/xfce/mousepad/preferences/view]
use-default-monospace-font=false
font-name='$1'
color-scheme='$2'
[org/xfce/mousepad/state/window]
width=980
height=680
EOK
GSETTINGS_BACKEND=keyfile exec mousepad "$3"
EOS
cat > "$out/firefox.sh" <<'EOS'
#!/bin/sh
mkdir -p "$HOME/profile"
cat > "$HOME/profile/user.js" <<EOK
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionPolicyBypassNotification", true);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
EOK
exec firefox-esr --no-remote --profile "$HOME/profile" --width 1000 --height 700 "$1"
EOS
cat > "$out/chromium.sh" <<'EOS'
#!/bin/sh
exec chromium --no-sandbox --user-data-dir="$HOME/profile" --no-first-run --disable-gpu \
  --window-position=0,0 --window-size=1000,700 "$1"
EOS
chmod +x "$out"/*.sh
for face in "Nimbus Sans 12|ns16" "Liberation Serif 9.75|ls13"; do
  for scheme in "classic|light" "oblivion|dark"; do
    shoot --out "$out/mousepad-${face#*|}-${scheme#*|}.png" -- "$out/mousepad.sh" "${face%|*}" "${scheme%|*}" "$out/notes.txt" || status=1
  done
done
for page in "$out"/page-*.html; do
  name=$(basename "${page%.html}")
  shoot --out "$out/firefox-${name#page-}.png" -- "$out/firefox.sh" "file://$page" || status=1
  shoot --out "$out/chromium-${name#page-}.png" -- "$out/chromium.sh" "file://$page" || status=1
done
exit $status
