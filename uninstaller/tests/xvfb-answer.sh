#!/bin/sh
# The uninstaller on a real X display, answered by xdotool: Yes ("y") to
# the question, then Return to the finished dialog; the program ends with
# status 0. Each dialog gets its keys once it is mapped and has the
# keyboard, and the next is awaited once the first is gone (both are titled
# "Uninstall"). Runs inside the Xvfb fixture (DISPLAY set).
#   xvfb-answer.sh PROGRAM ARGUMENTS...
set -eu
here=$(dirname "$0")
RK_DISPLAY=sdl "$@" &
pid=$!
rk_xvfb_fail() {
    echo "$1" >&2
    kill -9 "$pid" 2>/dev/null || true
    exit 1
}
. "$here/../../testsupport/xvfb/xvfb-wait.sh"
for answer in y Return; do
    window=$(rk_xvfb_window '^Uninstall$')
    rk_xvfb_focus "$window"
    # The program may end on the press, before the release reaches it.
    xdotool key "$answer" 2>/dev/null || true
    rk_xvfb_until "the dialog $window to go on the key $answer" rk_xvfb_unmapped "$window"
done
rk_xvfb_exit "$pid" "the uninstaller to end"
[ "$rk_xvfb_status" -eq 0 ] || rk_xvfb_fail "the uninstaller ended with status $rk_xvfb_status"
