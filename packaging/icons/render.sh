#!/bin/sh
# Renders the PNG sizes of the icon from quorel.svg (needs rsvg-convert, package librsvg2-bin).
set -e
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" quorel.svg -o "quorel-$size.png"
done
