#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, checks the installed programs, man
# pages, desktop entry, file types and the example game in its read-only folder, then
# removes the package and checks that nothing of it is left.
# Needs root (or sudo). The game is run by a user who cannot write its folder: as root
# that is "nobody", through setpriv; as any other user, the user itself.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

fail() { echo "package-check: $*" >&2; exit 1; }

cmake --build build -j2
(cd build && cpack >/dev/null)
deb=$(ls build/quorel_*_"$(dpkg --print-architecture)".deb)
version=$(sed -n 's/^project(quorel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$deb" = "build/quorel_${version}_$(dpkg --print-architecture).deb" ] || fail "unexpected package name $deb"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "Depends does not name the Qt libraries"
dpkg-deb -f "$deb" Recommends | grep -q fluid-soundfont-gm || fail "Recommends lacks the soundfont"
files=$(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | grep -v '/$')

work=$(mktemp -d)
chmod 755 "$work"
menu_pid=
xvfb_pid=
cleanup() {
  for pid in $menu_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  if dpkg-query -W -f='${Status}' quorel 2>/dev/null | grep -q 'install ok installed'; then
    "${sudo_cmd[@]}" apt-get purge -y -qq quorel >/dev/null || true
  fi
}
trap cleanup EXIT

"${sudo_cmd[@]}" apt-get install -y -qq "./$deb" >/dev/null
[ "$(/usr/bin/quorel --version)" = "quorel $version" ] || fail "quorel --version"
[ "$(/usr/bin/qrs2qrx --version)" = "qrs2qrx $version" ] || fail "qrs2qrx --version"

# Started from the menu without a file: the open dialog (cancelled here, as no answer is given).
(cd "$work" && /usr/bin/quorel --headless --transcript "$work/menu") || fail "quorel without a file"
grep -q "^filedialog	open	.*	/usr/bin/\$" "$work/menu" || fail "no open dialog without a file: $(cat "$work/menu")"

# The menu entry's command without a file, in a real window under Xvfb: the open dialog.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
command=$(sed -n 's/^Exec=\(.*\) %f$/\1/p' /usr/share/applications/quorel.desktop)
[ "$command" = quorel ] || fail "the entry's command is '$command'"
for _ in $(seq 100); do DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
(cd "$work" && DISPLAY=":$display" SDL_AUDIODRIVER=dummy exec $command) &
menu_pid=$!
DISPLAY=":$display" timeout 30 xdotool search --sync --name '^ファイルを開く$' >/dev/null \
  || fail "no open dialog when started from the menu"
kill "$menu_pid" "$xvfb_pid"
wait "$menu_pid" "$xvfb_pid" 2>/dev/null || true
menu_pid= xvfb_pid=

# The example game, headless to its end, from its folder that the player cannot write.
game=/usr/share/quorel/game
player=()
if [ "$(id -u)" -eq 0 ]; then
  player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chown 65534:65534 "$work"
fi
"${player[@]}" test ! -w "$game" || fail "the player can write $game"
(cd "$work" && "${player[@]}" env -u XDG_RUNTIME_DIR HOME="$work" XDG_DATA_HOME="$work/data" \
  SDL_AUDIODRIVER=dummy /usr/bin/quorel --headless --transcript "$work/t" "$game/start.qrx") \
  || fail "the installed game did not run to its end"
saved="$work/data/quorel/usr-share-quorel-game-"
grep -q 'GAME OVER' "$work/t" || fail "the game did not reach its end"
[ -s "$saved/score.txt" ] || fail "no score file in $saved"
[ -s "$saved/title.bmp" ] || fail "no title picture in $saved"
[ ! -e "$game/title.bmp" ] || fail "the game wrote into $game"

# File types: by name, and the enciphered one also by its first bytes.
cp "$game/start.qrx" "$work/game.qrx"
cp "$game/start.qrx" "$work/no-extension"
cp /usr/share/quorel/examples/hello/start.qrs "$work/hello.qrs"
[ "$(xdg-mime query filetype "$work/game.qrx")" = application/x-quorel-enciphered-script ] \
  || fail "xdg-mime: $(xdg-mime query filetype "$work/game.qrx")"
[ "$(xdg-mime query filetype "$work/hello.qrs")" = text/x-quorel-script ] || fail "xdg-mime on .qrs"
[ "$(mimetype --brief --magic-only "$work/no-extension")" = application/x-quorel-enciphered-script ] \
  || fail "the enciphered type is not known by its magic"
[ "$(xdg-mime query default application/x-quorel-enciphered-script)" = quorel.desktop ] \
  || fail "the desktop entry is not associated with .qrx"
desktop-file-validate /usr/share/applications/quorel.desktop

# Vim and Neovim find the file type in the folders each searches; the server answers.
for dir in /usr/share/vim/vimfiles /usr/share/nvim/site; do
  [ -f "$dir/ftdetect/quorel.vim" ] && [ -f "$dir/syntax/quorel.vim" ] || fail "no Vim files in $dir"
done
lsp_answer=$(printf 'Content-Length: %d\r\n\r\n%s' \
  58 '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}' \
  44 '{"jsonrpc":"2.0","id":2,"method":"shutdown"}' 33 '{"jsonrpc":"2.0","method":"exit"}' | quorel --lsp) \
  || fail "quorel --lsp did not end with status 0"
grep -q '"positionEncoding":"utf-16"' <<< "$lsp_answer" || fail "quorel --lsp does not answer initialize"

for page in quorel qrs2qrx; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "/usr/share/man/man1/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
  man -w "$page" >/dev/null || fail "man does not find $page"
done

"${sudo_cmd[@]}" apt-get purge -y -qq quorel >/dev/null
for f in $files; do [ ! -e "$f" ] || fail "$f left after removal"; done
[ ! -e /usr/share/quorel ] || fail "/usr/share/quorel left after removal"
! grep -q quorel /usr/share/mime/types || fail "the file types are still registered"
! grep -qs quorel /usr/share/applications/mimeinfo.cache || fail "the desktop entry is still registered"
echo "package-check: $deb installs, works and removes cleanly"
