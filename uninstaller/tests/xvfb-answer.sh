#!/bin/sh
# The uninstaller on a real X display, answered by xdotool: Yes ("y") to
# the question, then Return to the finished dialog; the program ends with
# status 0. Three windows are titled "Uninstall": the question, the
# progress window while files go, and the finished dialog, told from the
# progress window by its width. Each dialog gets its key once it is mapped
# and has the keyboard. Runs inside the Xvfb fixture (DISPLAY set).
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
question=$(rk_xvfb_window '^Uninstall$')
rk_xvfb_focus "$question"
xdotool key y 2>/dev/null || true
rk_xvfb_until "the question $question to go on the key y" rk_xvfb_unmapped "$question"
# The progress window is 279 pixels wide, the finished dialog 386.
finished=$(rk_xvfb_window '^Uninstall$' 340)
rk_xvfb_focus "$finished"
# The program may end on the press, before the release reaches it.
xdotool key Return 2>/dev/null || true
rk_xvfb_exit "$pid" "the uninstaller to end on Return in the finished dialog"
[ "$rk_xvfb_status" -eq 0 ] || rk_xvfb_fail "the uninstaller ended with status $rk_xvfb_status"
