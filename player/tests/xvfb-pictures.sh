#!/bin/sh
# The pictures demo on a real X display: its first page shows the PNG with
# alpha, blended over the page colour, in an SDL window; Escape ends the
# run with status 0. Runs inside the Xvfb fixture (DISPLAY set); every wait
# is on a condition (testsupport/xvfb/xvfb-wait.sh).
#   xvfb-pictures.sh PLAYER PICTURES WORKDIR
set -eu
player=$1
pictures=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
RK_DISPLAY=sdl "$player" "$pictures" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
. "$(dirname "$0")/../../testsupport/xvfb/xvfb-wait.sh"
rk_xvfb_watch "$pid" "$work/err.txt"
window=$(rk_xvfb_window '^Pictures$')
# The PNG's opaque blue rectangle at (20, 15), the page colour past the
# picture at (200, 200), and a half-covered pixel of its circle between.
png_shown() {
    import -window "$window" "$work/shot.png" 2>/dev/null || return 1
    blue=$(convert "$work/shot.png" -format '%[hex:p{20,15}]' info: 2>/dev/null) || return 1
    page=$(convert "$work/shot.png" -format '%[hex:p{200,200}]' info: 2>/dev/null) || return 1
    circle=$(convert "$work/shot.png" -format '%[hex:p{60,40}]' info: 2>/dev/null) || return 1
    case "$blue/$page/$circle" in 0080FF*/806040*/C[ABC]9[DEF]*) return 0 ;; *) return 1 ;; esac
}
rk_xvfb_until "the PNG over the page colour in the window" png_shown
rk_xvfb_focus "$window"
xdotool key Escape 2>/dev/null || true
rk_xvfb_exit "$pid" "the player to end on Escape"
[ "$rk_xvfb_status" -eq 0 ] || rk_xvfb_fail "status $rk_xvfb_status after Escape"
echo "player showed the pictures demo's PNG and ended on Escape"
