#!/bin/sh
# The player on a real (offscreen) display with no sound device: ALSA finds
# no configuration at all, so it has no default device. The player says so
# once, in its own words, instead of the sound library's own lines, and
# plays on.
#   no-sound.sh PLAYER PUBLICATION WORKDIR
set -eu
player=$1
publication=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
: > "$work/empty.conf"
env -u WAYLAND_DISPLAY RK_DISPLAY=sdl SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa \
    ALSA_CONFIG_PATH="$work/empty.conf" "$player" "$publication" > "$work/out.txt" 2> "$work/err.txt" &
pid=$!
# The line comes when the clip's sound first plays; the run itself goes on.
waited=0
until grep -q "no sound output" "$work/err.txt"; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the player ended before it said anything about sound:" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
  [ "$waited" -lt 1200 ] || { kill "$pid"; echo "no line about sound in 120 s" >&2; cat "$work/err.txt" >&2; exit 1; }
  sleep 0.1
  waited=$((waited + 1))
done
running=yes
kill -0 "$pid" 2>/dev/null || running=no
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ "$running" = yes ] || { echo "the player ended without sound" >&2; cat "$work/err.txt" >&2; exit 1; }
# Debug builds write their trace ("file(line): text") to standard error too.
grep -v '^[A-Za-z0-9_./]*([0-9]*): ' "$work/err.txt" > "$work/said.txt" || true
[ "$(grep -c . "$work/said.txt")" -eq 1 ] || { echo "more than one line:" >&2; cat "$work/said.txt" >&2; exit 1; }
grep -q "^player: no sound output: the mix runs silent$" "$work/said.txt" || { cat "$work/said.txt" >&2; exit 1; }
echo "without a sound device: $(cat "$work/said.txt")"
