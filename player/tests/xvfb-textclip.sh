#!/bin/sh
# The clipboard of a text field in the real window, against another
# program's: the demo's field gets typed digits, Ctrl+C gives them to
# `xclip -o -selection clipboard`; a text put in with `xclip -i` is pasted
# with Ctrl+V and copied back. Runs inside the Xvfb fixture (DISPLAY set);
# every wait is on a condition (testsupport/xvfb/xvfb-wait.sh).
# The first page is kept: its delay is taken out of a copy of the demo.
#   xvfb-textclip.sh PLAYER PYTHON SOURCE_DIR WORKDIR
set -eu
player=$1
python=$2
source=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
sed 's/name "Start" colour 0x00C08000 delay 4000 target 0\/4\/2$/name "Start" colour 0x00C08000/' \
    "$source/tools/demo/demo.plxd" >"$work/still.plxd"
grep -q 'name "Start" colour 0x00C08000$' "$work/still.plxd" || { echo "demo description changed" >&2; exit 1; }
PYTHONPATH="$source/tools" PYTHONDONTWRITEBYTECODE=1 "$python" -m plxwrite "$work/still.plxd" -o "$work/still.plx"
RK_DISPLAY=sdl "$player" "$work/still.plx" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
. "$source/testsupport/xvfb/xvfb-wait.sh"
rk_xvfb_watch "$pid" "$work/err.txt"
clipboard_is() {
    [ "$(xclip -o -selection clipboard 2>/dev/null | tr -d '\n')" = "$1" ]
}
# Typed text reaches the player through the input method, which may hand
# it on after a later key: the copy is asked again until it holds the text.
copy_gives() {
    xdotool key ctrl+c
    clipboard_is "$1"
}
# The page is up once a click on the field and Ctrl+C give the (empty) field
# to the clipboard.
field_copied() {
    xdotool mousemove --window "$window" 100 298 click 1
    xdotool key ctrl+c
    xclip -o -selection clipboard >/dev/null 2>&1
}
window=$(rk_xvfb_window '^Demo$')
rk_xvfb_focus "$window"
# The field of the first page lies at (40, 280)-(300, 316) of the client area.
rk_xvfb_until "the empty field on the clipboard" field_copied
xdotool type --delay 20 123
rk_xvfb_until "the field's text on the clipboard" copy_gives 123
printf 45 | xclip -i -selection clipboard
rk_xvfb_until "xclip's text on the clipboard" clipboard_is 45
xdotool key ctrl+v
rk_xvfb_until "the pasted text copied back" copy_gives 12345
xdotool key Escape 2>/dev/null || true
rk_xvfb_exit "$pid" "the player to end on Escape"
[ "$rk_xvfb_status" -eq 0 ] || rk_xvfb_fail "status $rk_xvfb_status after Escape"
echo "the field's clipboard met xclip's both ways"
