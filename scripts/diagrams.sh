#!/usr/bin/env bash
# Draws three diagrams of the bundled example with their classification
# fields into docs/diagrams/, as the README shows them: Stevens' (1944)
# fields, a Barnes & Roeder (2001) projection with two rock settings, and
# one IMA 2019 species diagram. No display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs/diagrams
./build/bin/qarvelion-cli calc examples/example.dor --out "$work" >/dev/null 2>&1
templates=$PWD/build/bin/templates
out=$PWD/docs/diagrams
cd "$work"
draw() {  # picture, template, options...
  local picture=$1 template=$2
  shift 2
  "$templates/../qarvelion-grapher" --size double --dpi 150 "$@" --export "$out/$picture" \
    "$templates/$template"
}
draw stevens.png Fe3CrAl_3.grf
draw barnes-roeder.png FeFeMgCrCrAl_1.grf --fields "Ophiolites" --fields "Layered intrusions"
draw ima-2019-fields.png MgFe2CrAl.grf
