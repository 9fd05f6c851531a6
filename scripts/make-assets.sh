#!/usr/bin/env bash
# Makes the assets that the project draws itself: the new-order chime, the tray icon and the
# application icon in the hicolor sizes (the tray icon's drawing, scaled).
# The results are committed; run this again after changing one of the scripts in scripts/assets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
python3 "$root/scripts/assets/make_chime.py" "$root/assets/sounds/new_order.wav"
python3 "$root/scripts/assets/make_tray_icon.py" "$root/assets/images/tray.png"
python3 "$root/scripts/assets/make_app_icon.py" "$root/assets/icons/hicolor"
echo "assets: wrote assets/sounds/new_order.wav, assets/images/tray.png and assets/icons/hicolor/*/apps/tolvane.png"
