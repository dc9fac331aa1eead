#!/usr/bin/env bash
# Turns a UTF-8 script with LF line ends into a script file: code page 932, CR LF.
# Usage: to_script.sh SOURCE TARGET
set -euo pipefail
iconv -f UTF-8 -t CP932 "$1" | sed 's/$/\r/' >"$2.part"
mv "$2.part" "$2"
