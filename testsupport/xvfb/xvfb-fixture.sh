#!/bin/sh
# Starts or stops a private Xvfb for smoke tests: "start DIR" picks a free
# display (-displayfd), keeps its framebuffer in DIR (-fbdir) and notes the
# display and process in DIR; "stop DIR" ends that process.
set -eu
action=$1
dir=$2
case "$action" in
start)
    rm -rf "$dir"
    mkdir -p "$dir"
    Xvfb -displayfd 3 -fbdir "$dir" -screen 0 640x480x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/pid"
    i=0
    while [ ! -s "$dir/display" ]; do
        i=$((i + 1))
        if [ $i -gt 100 ] || ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            cat "$dir/xvfb.log" >&2
            exit 1
        fi
        sleep 0.05
    done
    ;;
stop)
    if [ -f "$dir/pid" ]; then
        kill "$(cat "$dir/pid")" 2>/dev/null || true
        rm -f "$dir/pid"
    fi
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
