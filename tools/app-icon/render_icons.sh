#!/usr/bin/env bash
# Renders the application icon resources/icons/tavrine.svg into the PNG sizes that desktops
# and window managers ask for: resources/icons/tavrine-<size>.png. The PNGs are committed;
# run this again after changing the SVG.
# Needs rsvg-convert (Debian package librsvg2-bin; not needed to build Tavrine).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
svg="$root/resources/icons/tavrine.svg"
if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "render_icons: rsvg-convert not found (apt-get install librsvg2-bin)" >&2
  exit 1
fi
for size in 16 24 32 48 64 128 256 512; do
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio "$svg" \
    --output "$root/resources/icons/tavrine-$size.png"
done
echo "render_icons: wrote resources/icons/tavrine-{16,24,32,48,64,128,256,512}.png"
