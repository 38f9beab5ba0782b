# Waits of the real-window tests, sourced by their scripts. Every wait is on
# a condition, bounded by RK_XVFB_BOUND seconds (set by the build: longer
# under the sanitizers), and a wait that runs out fails naming what it
# waited for. The caller may define rk_xvfb_fail MESSAGE to clean up first.
#   rk_xvfb_window NAME [MIN_WIDTH]
#                            prints the id of the mapped window titled NAME
#                            (a regular expression), at least MIN_WIDTH
#                            pixels wide when given (windows may share a
#                            title)
#   rk_xvfb_unmapped WINDOW  true once WINDOW is gone or unmapped
#   rk_xvfb_focus WINDOW     gives WINDOW the keyboard and waits until it has it
#   rk_xvfb_until WHAT CMD…  runs CMD until it succeeds
#   rk_xvfb_exit PID WHAT    waits for the process to end; its status in
#                            rk_xvfb_status
#   rk_xvfb_watch PID ERRORS a failed wait then says whether the player PID
#                            still runs, shows what it wrote to the file
#                            ERRORS and stops it
rk_xvfb_bound=${RK_XVFB_BOUND:-60}

if ! command -v rk_xvfb_fail >/dev/null 2>&1; then
    rk_xvfb_fail() {
        echo "$1" >&2
        exit 1
    }
fi

rk_xvfb_window() {
    # Asked again until it answers: a search that meets a window going away
    # ends with the server's error (BadWindow), not with the windows.
    _rk_end=$(($(date +%s) + rk_xvfb_bound))
    _rk_found=
    while :; do
        for _rk_id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null || true); do
            _rk_width=$(xwininfo -id "$_rk_id" 2>/dev/null | sed -n 's/^ *Width: *//p') || true
            if [ -n "$_rk_width" ] && [ "$_rk_width" -ge "${2:-0}" ]; then
                _rk_found=$_rk_id
                break
            fi
        done
        [ -z "$_rk_found" ] || break
        [ "$(date +%s)" -lt "$_rk_end" ] ||
            rk_xvfb_fail "no window '$1'${2:+ at least $2 pixels wide} was mapped within ${rk_xvfb_bound}s; shown: $(rk_xvfb_shown)"
        sleep 0.05
    done
    echo "$_rk_found"
}

# The mapped windows as "id 'title' WxH", for a failure's message.
rk_xvfb_shown() {
    for _rk_id in $(xdotool search --onlyvisible --name '' 2>/dev/null || true); do
        printf "%s '%s' %s; " "$_rk_id" "$(xdotool getwindowname "$_rk_id" 2>/dev/null || true)" \
            "$(xwininfo -id "$_rk_id" 2>/dev/null | sed -n 's/^ *-geometry *\([0-9x]*\).*/\1/p')"
    done
}

# True once WINDOW is destroyed or unmapped (asked of that window alone).
rk_xvfb_unmapped() {
    _rk_state=$(xwininfo -id "$1" 2>/dev/null) || return 0
    case "$_rk_state" in *"Map State: IsViewable"*) return 1 ;; *) return 0 ;; esac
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

rk_xvfb_watch() {
    _rk_player=$1
    _rk_errors=$2
    rk_xvfb_fail() {
        echo "$1" >&2
        kill -0 "$_rk_player" 2>/dev/null && echo "the player still runs" >&2 || echo "the player has ended" >&2
        cat "$_rk_errors" >&2
        kill "$_rk_player" 2>/dev/null || true
        exit 1
    }
}
