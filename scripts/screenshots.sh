#!/usr/bin/env bash
# Writes a screenshot of every screen of the card report window, its dialogs and the
# console into a folder (default: ./screenshots), on Qt's offscreen platform, for a look
# by eye: nothing may overlap or be cut off, Russian texts must be whole, the grid must
# read well. Not part of CI. Usage: scripts/screenshots.sh [FOLDER] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath -m "${1:-screenshots}")
build=${2:-build}
cmake --build "$build" --target qtui_screenshots -j2
rm -rf "$folder"
mkdir -p "$folder"
CR_SCREENSHOTS="$folder" QT_QPA_PLATFORM=offscreen "$build/bin/qtui_screenshots"
echo "screenshots: $(ls "$folder" | wc -l) pictures in $folder"
