#!/bin/sh
# A browser object on a real X display: its page (coloured blocks beside
# the publication) shows inside the object's rectangle of the SDL window
# and nowhere else; a real click on the red block's link shows the yellow
# page. Escape ends the run with status 0. Runs inside the Xvfb fixture
# (DISPLAY set); every wait is on a condition (testsupport/xvfb/xvfb-wait.sh).
#   xvfb-browser.sh PLAYER PYTHON SOURCE_DIR WORKDIR
set -eu
player=$1
python=$2
source=$3
work=$4
rm -rf "$work"
mkdir -p "$work/pages"
cp "$source/player/tests/xvfb-browser.plxd" "$work/browser.plxd"
PYTHONPATH="$source/tools" PYTHONDONTWRITEBYTECODE=1 "$python" -m plxwrite "$work/browser.plxd" -o "$work/browser.plx"
cat >"$work/pages/index.htm" <<'HTML'
<!DOCTYPE html><html><head><style>html,body{margin:0;background:#00ff00;overflow:hidden}div{position:absolute}</style></head><body>
<a href="two.htm"><div style="left:0;top:0;width:100px;height:50px;background:#ff0000"></div></a>
<div style="left:0;top:60px;width:100px;height:40px;background:#0000ff"></div></body></html>
HTML
echo '<!DOCTYPE html><html><body style="margin:0;background:#ffff00"></body></html>' >"$work/pages/two.htm"
RK_DISPLAY=sdl "$player" "$work/browser.plx" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
. "$source/testsupport/xvfb/xvfb-wait.sh"
rk_xvfb_watch "$pid" "$work/err.txt"
window=$(rk_xvfb_window '^Browser$')
# The object's window starts one pixel left of its rectangle: the page's
# (0, 0) is the client's (39, 40), its last pixel (278, 199).
pixel() { convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null; }
page_shown() {
    import -window "$window" "$work/shot.png" 2>/dev/null || return 1
    case "$(pixel 49 50)/$(pixel 89 130)/$(pixel 250 150)/$(pixel 278 199)" in
    FF0000*/0000FF*/00FF00*/00FF00*) ;; *) return 1 ;; esac
    case "$(pixel 38 100)/$(pixel 279 100)/$(pixel 100 39)/$(pixel 100 200)" in
    FFFFFF*/FFFFFF*/FFFFFF*/FFFFFF*) return 0 ;; *) return 1 ;; esac
}
rk_xvfb_until "the page's blocks in the object's rectangle only" page_shown
cp "$work/shot.png" "$work/page.png"
rk_xvfb_focus "$window"
xdotool mousemove --window "$window" 60 55 click 1 2>/dev/null || true
link_followed() {
    import -window "$window" "$work/shot.png" 2>/dev/null || return 1
    case "$(pixel 49 50)/$(pixel 250 150)/$(pixel 20 20)" in FFFF00*/FFFF00*/FFFFFF*) return 0 ;; *) return 1 ;; esac
}
rk_xvfb_until "the linked page after a real click" link_followed
# The page has the keyboard now; a click on the publication's page gives it back.
xdotool mousemove --window "$window" 10 10 click 1 2>/dev/null || true
xdotool key Escape 2>/dev/null || true
rk_xvfb_exit "$pid" "the player to end on Escape"
[ "$rk_xvfb_status" -eq 0 ] || rk_xvfb_fail "status $rk_xvfb_status after Escape"
echo "the browser object showed its page in its rectangle and followed a real click"
