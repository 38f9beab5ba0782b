#!/bin/sh
# The player with RK_DISPLAY=sdl and a display that does not exist (a
# socket path nothing listens on) ends at once with status 1 and says why.
#   no-display.sh PLAYER PUBLICATION WORKDIR
set -eu
player=$1
publication=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
status=0
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER RK_DISPLAY=sdl DISPLAY="unix:$work/none:0" \
    timeout 120 "$player" "$publication" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] || { echo "status $status, not 1" >&2; cat "$work/err.txt" >&2; exit 1; }
grep -q "cannot open the display" "$work/err.txt" || { echo "no reason given:" >&2; cat "$work/err.txt" >&2; exit 1; }
echo "the player refused to run without its display: $(head -n 1 "$work/err.txt")"
