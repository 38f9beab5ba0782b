#!/bin/sh
# The player on a real X display: shows the demo in an SDL window, the
# window's first page has the demo's first colour, Escape ends the run with
# status 0. Runs inside the Xvfb fixture (DISPLAY set); every wait is on a
# condition (testsupport/xvfb/xvfb-wait.sh).
#   xvfb-smoke.sh PLAYER DEMO WORKDIR
set -eu
player=$1
demo=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
RK_DISPLAY=sdl "$player" "$demo" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
. "$(dirname "$0")/../../testsupport/xvfb/xvfb-wait.sh"
rk_xvfb_watch "$pid" "$work/err.txt"
window=$(rk_xvfb_window '^Demo$')
# The pages come round again on their delays: the first page's colour shows
# once the window is painted, and again later.
colour=""
first_page_shown() {
    import -window "$window" "$work/shot.png" 2>/dev/null || return 1
    colour=$(convert "$work/shot.png" -format '%[hex:p{100,100}]' info: 2>/dev/null) || return 1
    case "$colour" in 0080C0*) return 0 ;; *) return 1 ;; esac
}
rk_xvfb_until "the first page's colour 0080C0 in the window" first_page_shown
rk_xvfb_focus "$window"
# The player may end on the key press, before the release reaches its
# window: xdotool's complaint about the vanished window is no failure.
xdotool key Escape 2>/dev/null || true
rk_xvfb_exit "$pid" "the player to end on Escape"
[ "$rk_xvfb_status" -eq 0 ] || rk_xvfb_fail "status $rk_xvfb_status after Escape"
echo "player showed the demo and ended on Escape"
