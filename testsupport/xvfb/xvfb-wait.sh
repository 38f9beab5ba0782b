# Waits of the real-window tests, sourced by their scripts. Every wait is on
# a condition, bounded by RK_XVFB_BOUND seconds (set by the build: longer
# under the sanitizers), and a wait that runs out fails naming what it
# waited for. The caller may define rk_xvfb_fail MESSAGE to clean up first.
#   rk_xvfb_window NAME      prints the id of the mapped window titled NAME
#                            (a regular expression)
#   rk_xvfb_focus WINDOW     gives WINDOW the keyboard and waits until it has it
#   rk_xvfb_until WHAT CMD…  runs CMD until it succeeds
#   rk_xvfb_exit PID WHAT    waits for the process to end; its status in
#                            rk_xvfb_status
rk_xvfb_bound=${RK_XVFB_BOUND:-60}

if ! command -v rk_xvfb_fail >/dev/null 2>&1; then
    rk_xvfb_fail() {
        echo "$1" >&2
        exit 1
    }
fi

rk_xvfb_window() {
    _rk_found=$(timeout "$rk_xvfb_bound" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$_rk_found" ] || rk_xvfb_fail "no window '$1' was mapped within ${rk_xvfb_bound}s"
    echo "$_rk_found"
}

rk_xvfb_focus() {
    # No window manager runs: the focus is set directly, and --sync waits
    # until the server reports it on the window.
    timeout "$rk_xvfb_bound" xdotool windowfocus --sync "$1" 2>/dev/null ||
        rk_xvfb_fail "window $1 did not take the keyboard focus within ${rk_xvfb_bound}s"
}

rk_xvfb_until() {
    _rk_what=$1
    shift
    _rk_end=$(($(date +%s) + rk_xvfb_bound))
    until "$@"; do
        [ "$(date +%s)" -lt "$_rk_end" ] || rk_xvfb_fail "timed out after ${rk_xvfb_bound}s waiting for $_rk_what"
        sleep 0.05
    done
}

rk_xvfb_exit() {
    rk_xvfb_until "$2" rk_xvfb_gone "$1"
    wait "$1" && rk_xvfb_status=0 || rk_xvfb_status=$?
}

rk_xvfb_gone() {
    ! kill -0 "$1" 2>/dev/null
}
