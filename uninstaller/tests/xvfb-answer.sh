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
# A key that reaches a dialog before it takes input is lost, as a user's
# would be: it is pressed again while the dialog stays (the program may end
# on the press, before the release reaches it).
rk_answer() { # WINDOW KEY
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key "$2" 2>/dev/null || true
    _rk_polls=0
    while [ "$_rk_polls" -lt 20 ]; do
        rk_xvfb_unmapped "$1" && return 0
        sleep 0.05
        _rk_polls=$((_rk_polls + 1))
    done
    return 1
}
for answer in y Return; do
    window=$(rk_xvfb_window '^Uninstall$')
    rk_xvfb_until "the dialog $window to go on the key $answer" rk_answer "$window" "$answer"
done
# The finished dialog may still be shown when the one answered was the
# question going away: while the program runs, a dialog left gets Return.
rk_answer_left() {
    rk_xvfb_gone "$pid" && return 0
    _rk_left=$(xdotool search --onlyvisible --name '^Uninstall$' 2>/dev/null | head -n 1) || true
    [ -z "$_rk_left" ] || rk_answer "$_rk_left" Return || true
    return 1
}
rk_xvfb_until "the uninstaller to end" rk_answer_left
wait "$pid" && rk_xvfb_status=0 || rk_xvfb_status=$?
[ "$rk_xvfb_status" -eq 0 ] || rk_xvfb_fail "the uninstaller ended with status $rk_xvfb_status"
