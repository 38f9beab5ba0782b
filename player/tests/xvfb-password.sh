#!/bin/sh
# The start-up password on a real X display, typed by xdotool: the demo
# with a publication password shows the "Password" dialog first; the right
# password (granting the publication and its chapter) opens the
# publication, Escape ends it with status 0. Runs inside the Xvfb fixture
# (DISPLAY set); every wait is on a condition (testsupport/xvfb/xvfb-wait.sh).
#   xvfb-password.sh PLAYER PYTHON SOURCE_DIR WORKDIR
set -eu
player=$1
python=$2
source=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
sed 's/^\(    \)behaviour 0x10$/\1behaviour 0x10\n\1passwords\n\1  password "open" 0\/1\/0 0\/2\/1\n\1prompting 0/' \
    "$source/tools/demo/demo.plxd" >"$work/locked.plxd"
grep -q 'password "open"' "$work/locked.plxd" || { echo "demo description changed" >&2; exit 1; }
PYTHONPATH="$source/tools" PYTHONDONTWRITEBYTECODE=1 "$python" -m plxwrite "$work/locked.plxd" -o "$work/locked.plx"
RK_DISPLAY=sdl "$player" "$work/locked.plx" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
. "$source/testsupport/xvfb/xvfb-wait.sh"
rk_xvfb_watch "$pid" "$work/err.txt"
dialog=$(rk_xvfb_window '^Password$')
rk_xvfb_focus "$dialog"
xdotool type --delay 20 open
xdotool key Return 2>/dev/null || true
window=$(rk_xvfb_window '^Demo$')
rk_xvfb_focus "$window"
xdotool key Escape 2>/dev/null || true
rk_xvfb_exit "$pid" "the player to end on Escape"
[ "$rk_xvfb_status" -eq 0 ] || rk_xvfb_fail "status $rk_xvfb_status after Escape"
echo "the typed password opened the demo"
