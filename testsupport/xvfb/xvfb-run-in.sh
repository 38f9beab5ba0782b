#!/bin/sh
# Runs a command on the Xvfb started by xvfb-fixture.sh for DIR, with
# DISPLAY set and RK_XVFB_FBDIR naming the framebuffer folder.
set -eu
dir=$1
shift
DISPLAY=":$(tr -d '\n' <"$dir/display")"
RK_XVFB_FBDIR=$dir
export DISPLAY RK_XVFB_FBDIR
exec "$@"
