#!/bin/sh
# The clipboard of a text field in the real window, against another
# program's: the demo's field gets typed digits, Ctrl+C gives them to
# `xclip -o -selection clipboard`; a text put in with `xclip -i` is pasted
# with Ctrl+V and copied back. Runs inside the Xvfb fixture (DISPLAY set);
# every wait is on a condition (testsupport/xvfb/xvfb-wait.sh).
# The first page is kept and shown at once: its delay and its transition are
# taken out of a copy of the demo.
#   xvfb-textclip.sh PLAYER PYTHON SOURCE_DIR WORKDIR
set -eu
player=$1
python=$2
source=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
"$python" - "$source/tools/demo/demo.plxd" "$work/still.plxd" <<'PY'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
start = lines.index('      properties rect 0 0 640 480 name "Start" colour 0x00C08000 delay 4000 target 0/4/2')
lines[start] = '      properties rect 0 0 640 480 name "Start" colour 0x00C08000'
first = lines.index("        transitions", start)
end = lines.index("      definition 0/13/1", first)
del lines[first:end]
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(lines))
PY
PYTHONPATH="$source/tools" PYTHONDONTWRITEBYTECODE=1 "$python" -m plxwrite "$work/still.plxd" -o "$work/still.plx"
RK_DISPLAY=sdl RK_TRACE="$work/trace.txt" "$player" "$work/still.plx" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
. "$source/testsupport/xvfb/xvfb-wait.sh"
rk_xvfb_watch "$pid" "$work/err.txt"
clipboard() {
    xclip -o -selection clipboard 2>/dev/null | tr -d '\n'
}
clipboard_is() {
    [ "$(clipboard)" = "$1" ]
}
# The player's copies are made one at a time, each seen taken before the next
# key: a copy still queued would otherwise take the clipboard back from xclip
# before the paste. xclip holds a mark until the player's copy replaces it.
mark=mark-of-the-test
player_took_it() {
    _text=$(xclip -o -selection clipboard 2>/dev/null) && [ "$_text" != "$mark" ]
}
copy_once() {
    printf %s "$mark" | xclip -i -selection clipboard >/dev/null 2>&1
    rk_xvfb_until "xclip's mark on the clipboard ($1)" clipboard_is "$mark"
    xdotool key ctrl+c
    rk_xvfb_until "the player's copy to replace the mark ($1)" player_took_it
}
# Typed text reaches the player through the input method, which may hand
# it on after a later key: the copy is made again until it holds the text.
copy_until() {
    _end=$(($(date +%s) + rk_xvfb_bound))
    copy_once "$2"
    until clipboard_is "$1"; do
        [ "$(date +%s)" -lt "$_end" ] || rk_xvfb_fail "timed out after ${rk_xvfb_bound}s waiting for $2 ('$1'); the clipboard holds '$(clipboard)'"
        copy_once "$2"
    done
}
page_started() {
    grep -q Start "$work/trace.txt" 2>/dev/null
}
# The field of the first page lies at (40, 280)-(300, 316) of the client
# area, in #003060. A click on it is seen taken when its caret shows: only
# then is a key sure to reach it (a copy key before would be lost, and one
# sent again could come late).
field_hash() {
    import -window "$window" -crop 260x36+40+280 +repage -depth 8 rgb:- 2>/dev/null | md5sum
}
field_drawn() {
    import -window "$window" -crop 1x1+100+298 +repage -depth 8 txt:- 2>/dev/null | grep -qi '#003060'
}
caret_shown() {
    [ "$(field_hash)" != "$unfocused" ]
}
rk_xvfb_until "the first page's script" page_started
window=$(rk_xvfb_window '^Demo$')
rk_xvfb_focus "$window"
rk_xvfb_until "the field drawn" field_drawn
unfocused=$(field_hash)
xdotool mousemove --window "$window" 100 298 click 1
rk_xvfb_until "the field's caret after the click" caret_shown
copy_once "a copy of the empty field"
xdotool type --delay 20 123
copy_until 123 "the field's text on the clipboard"
printf 45 | xclip -i -selection clipboard >/dev/null 2>&1
rk_xvfb_until "xclip's text on the clipboard" clipboard_is 45
xdotool key ctrl+v
copy_until 12345 "the pasted text copied back"
xdotool key Escape 2>/dev/null || true
rk_xvfb_exit "$pid" "the player to end on Escape"
[ "$rk_xvfb_status" -eq 0 ] || rk_xvfb_fail "status $rk_xvfb_status after Escape"
echo "the field's clipboard met xclip's both ways"
