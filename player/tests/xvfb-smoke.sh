#!/bin/sh
# The player on a real X display: shows the demo in an SDL window, the
# window's first page has the demo's first colour, Escape ends the run with
# status 0. Runs inside the Xvfb fixture (DISPLAY set).
#   xvfb-smoke.sh PLAYER DEMO WORKDIR
set -eu
player=$1
demo=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
RK_DISPLAY=sdl "$player" "$demo" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
fail() {
    echo "$1" >&2
    cat "$work/err.txt" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
}
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Demo$' | head -n 1) || fail "no player window"
[ -n "$window" ] || fail "no player window"
# The first page is up within the first four seconds; sample it after the
# window has been painted.
i=0
colour=""
while [ $i -lt 40 ]; do
    import -window "$window" "$work/shot.png" 2>/dev/null || true
    colour=$(convert "$work/shot.png" -format '%[hex:p{100,100}]' info: 2>/dev/null || true)
    case "$colour" in 0080C0*) break ;; esac
    i=$((i + 1))
    sleep 0.05
done
case "$colour" in 0080C0*) ;; *) fail "first page colour is '$colour', not 0080C0" ;; esac
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" || true
# The player may end on the key press, before the release reaches its
# window: xdotool's complaint about the vanished window is no failure.
xdotool key --window "$window" Escape 2>/dev/null || true
i=0
while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    [ $i -lt 200 ] || fail "Escape did not end the player"
    sleep 0.05
done
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "status $status after Escape"
echo "player showed the demo and ended on Escape"
