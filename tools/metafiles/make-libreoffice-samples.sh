#!/usr/bin/env bash
# Remakes the LibreOffice-written metafiles of the platform tests and
# LibreOffice's own rendering of each: a drawing (written here as SVG) of
# the shapes LibreOffice stores as paths (an ellipse, a ring, a curved
# shape with an outline, a wide open line) is converted to EMF and WMF by
# LibreOffice Draw, and each metafile is rendered back to PNG by LibreOffice,
# cut to the drawing's grey frame.
# Needs libreoffice-draw (not a test dependency: the results are committed).
#   tools/metafiles/make-libreoffice-samples.sh [OUT_DIR]
set -euo pipefail
out=$(realpath "${1:-$(dirname "$0")/../../platform/tests/data}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > shapes.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="200" height="150" viewBox="0 0 200 150">
  <rect x="0" y="0" width="200" height="150" fill="#c0c0c0"/>
  <ellipse cx="50" cy="45" rx="40" ry="30" fill="#ff0000"/>
  <path d="M150,10 a35,35 0 1,0 0.1,0 z M150,30 a15,15 0 1,0 0.1,0 z" fill="#0000ff" fill-rule="evenodd"/>
  <path d="M20,140 C40,90 80,90 100,140 Z" fill="#00a000" stroke="#000000" stroke-width="3"/>
  <polyline points="120,100 150,140 180,100" fill="none" stroke="#ff8000" stroke-width="6"/>
</svg>
SVG
export HOME="$work/home"
for kind in emf wmf; do
  soffice --headless --convert-to "$kind" shapes.svg >/dev/null
  mv "shapes.$kind" "libreoffice-shapes.$kind"
  soffice --headless --convert-to png "libreoffice-shapes.$kind" >/dev/null
  # The page holds the drawing in its middle: keep its frame only.
  /usr/bin/python3 - "libreoffice-shapes.png" "$out/libreoffice-shapes.$kind.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
box = Image.eval(im, lambda v: 255 - v).getbbox()
im.crop(box).save(sys.argv[2], optimize=True)
PY
  cp "libreoffice-shapes.$kind" "$out/"
done
