#!/bin/sh
# The start-up password on a real X display, typed by xdotool: the demo
# with a publication password shows the "Password" dialog first; the right
# password (granting the publication and its chapter) opens the
# publication, Escape ends it with status 0. Runs
# inside the Xvfb fixture (DISPLAY set).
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
fail() {
    echo "$1" >&2
    cat "$work/err.txt" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
}
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Password$' | head -n 1) || fail "no password dialog"
[ -n "$dialog" ] || fail "no password dialog"
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || xdotool windowfocus "$dialog" || true
xdotool type --window "$dialog" --delay 20 open
xdotool key --window "$dialog" Return 2>/dev/null || true
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Demo$' | head -n 1) || fail "the right password did not open the demo"
[ -n "$window" ] || fail "no player window"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" || true
xdotool key --window "$window" Escape 2>/dev/null || true
i=0
while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    [ $i -lt 200 ] || fail "Escape did not end the player"
    sleep 0.05
done
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "status $status after Escape"
echo "the typed password opened the demo"
