#!/bin/sh
# Preprocesses every engine source with only the engine's own include folders and the
# compiler's: a header of Qt, SDL or another platform library, or of a platform folder,
# fails the check.
# Usage: check_includes.sh COMPILER SOURCE_ROOT SOURCE_LIST_FILE
set -u
compiler=$1 root=$2 list=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Platform headers that the compiler's default folders would still find.
forbidden='/(qt6|Qt[A-Za-z]*|SDL2|X11|alsa|fluidsynth|GL|EGL|xcb)/|/platform/|/(archive|archive_entry|iconv)\.h'

# A two-core machine preprocesses two files at a time.
xargs -P 2 -n 1 sh -c '
  src=$0
  out='"$work"'/$(echo "$src" | tr / _)
  if ! "'"$compiler"'" -std=c++20 -I "'"$root"'/common" -I "'"$root"'/interpreter" -M "$src" >"$out.deps" 2>"$out.err"; then
    echo "FAIL $src: does not build without the platform include folders"; sed -n 1,5p "$out.err"; exit 1
  fi
  tr " \\\\" "\n\n" <"$out.deps" | grep -E "'"$forbidden"'" >"$out.bad"
  if [ -s "$out.bad" ]; then
    echo "FAIL $src: includes platform headers:"; sed -n 1,3p "$out.bad"; exit 1
  fi
' <"$list"
status=$?
count=$(wc -l <"$list")
if [ $status -ne 0 ]; then
  echo "engine sources that need a platform: see above"
  exit 1
fi
echo "$count engine sources build without Qt, SDL or another platform header"
