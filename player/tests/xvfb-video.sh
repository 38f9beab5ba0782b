#!/bin/sh
# A video object in window presentation on a real X display: the player's
# child window plays the clip inside the SDL window, and once it has ended
# the window holds the clip's last frame exactly where the object stands,
# as ffmpeg decodes it. Escape ends the run with status 0. Runs inside the
# Xvfb fixture (DISPLAY set); every wait is on a condition
# (testsupport/xvfb/xvfb-wait.sh).
#   xvfb-video.sh PLAYER PYTHON SOURCE_DIR CLIPS WORKDIR
set -eu
player=$1
python=$2
source=$3
clips=$4
work=$5
rm -rf "$work"
mkdir -p "$work"
sed "s|@CLIP@|$clips/clip.avi|" "$source/player/tests/xvfb-video.plxd" >"$work/video.plxd"
PYTHONPATH="$source/tools" PYTHONDONTWRITEBYTECODE=1 "$python" -m plxwrite "$work/video.plxd" -o "$work/video.plx"
RK_DISPLAY=sdl "$player" "$work/video.plx" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
. "$source/testsupport/xvfb/xvfb-wait.sh"
rk_xvfb_watch "$pid" "$work/err.txt"
window=$(rk_xvfb_window '^Video$')
# The object's rectangle starts at (40, 30) of the client area; the clip is
# 160 x 120, the same size, so scale mode 3 shows it whole and unscaled.
last_frame_shown() {
    import -window "$window" "$work/shot.png" 2>/dev/null || return 1
    width=$(convert "$work/shot.png" -format '%w' info: 2>/dev/null) || return 1
    convert "$work/shot.png" -depth 8 "rgb:$work/shot.rgb" 2>/dev/null || return 1
    PYTHONDONTWRITEBYTECODE=1 "$python" "$source/player/tests/xvfb_video_frame.py" "$work/shot.rgb" "$width" 40 30 \
        "$clips/clip_avi.bgr0" 160 120 -1 >"$work/compare.txt"
}
rk_xvfb_until "the clip's last frame in the video's child window" last_frame_shown
# Beside the child window the page stays white.
page=$(convert "$work/shot.png" -format '%[hex:p{20,20}]' info:)
case "$page" in FFFFFF*) ;; *) rk_xvfb_fail "the page beside the video is $page" ;; esac
rk_xvfb_focus "$window"
xdotool key Escape 2>/dev/null || true
rk_xvfb_exit "$pid" "the player to end on Escape"
[ "$rk_xvfb_status" -eq 0 ] || rk_xvfb_fail "status $rk_xvfb_status after Escape"
echo "the video's child window showed the clip's last frame: $(cat "$work/compare.txt")"
