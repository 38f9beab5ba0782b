#!/usr/bin/env bash
# QuickTime movies made by ffmpeg into $RK_MOVIE_FIXTURES, with their video
# tracks in time scale 600: a test pattern of 160x120 at 25 frames a second
# for 2 s with a 440 Hz tone, as MOV and as MP4; a 10 s one of 32x24 at
# 5 frames a second; and a 320x240 one whose track is moved by (10, 20) in
# its header (python writes the translation into the track's matrix).
# A panorama movie of two nodes and an object movie of 8 x 3 views, by the
# tests' own QuickTime VR writer (testsupport/qtvr_writer.py: ffmpeg
# encodes their pictures).
# Beside each, ffmpeg's decode of every frame as BGRX rows and ffprobe's
# frame count, track time base and track duration as oracles.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out="${RK_MOVIE_FIXTURES:?}"
mkdir -p "$out"
cd "$out"
stamp=movies-v6
[[ -f $stamp ]] && exit 0

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
tone=(-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2)

ff -f lavfi -i testsrc=size=160x120:rate=25:duration=2 "${tone[@]}" -c:v mpeg4 -q:v 3 -c:a pcm_s16le \
   -video_track_timescale 600 movie.mov
ff -f lavfi -i testsrc=size=160x120:rate=25:duration=2 "${tone[@]}" -c:v libx264 -preset veryfast -bf 0 \
   -pix_fmt yuv420p -c:a aac -video_track_timescale 600 movie.mp4
ff -f lavfi -i testsrc=size=32x24:rate=5:duration=10 -c:v mpeg4 -q:v 3 -video_track_timescale 600 long.mov
ff -f lavfi -i testsrc=size=320x240:rate=25:duration=0.2 -c:v mpeg4 -q:v 3 -video_track_timescale 600 plain.mov
"${RK_PYTHON3:-/usr/bin/python3}" "$here/move-track.py" plain.mov offset.mov 10 20
# 90 pixels wide: the converter's vector loops run past each row's end.
ff -f lavfi -i testsrc=size=90x50:rate=25:duration=0.2 -c:v mpeg4 -q:v 3 -video_track_timescale 600 narrow.mov
rm plain.mov
"${RK_PYTHON3:-/usr/bin/python3}" "$here/../../../testsupport/qtvr_writer.py" panorama.mov
"${RK_PYTHON3:-/usr/bin/python3}" "$here/../../../testsupport/qtvr_writer.py" --object object.mov

for movie in movie.mov movie.mp4 long.mov offset.mov narrow.mov; do
  base=${movie%.*}_${movie##*.}
  ff -i "$movie" -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt bgr0 "$base.bgr0"
  if [[ $movie == movie.* ]]; then
    ff -i "$movie" -map 0:a:0 -f s16le -ac 2 -ar 44100 "$base.pcm"
  fi
  probe() { ffprobe -v error -select_streams v:0 "$@" -of default=nw=1:nk=1 "$movie" | head -1; }
  frames=$(probe -count_frames -show_entries stream=nb_read_frames)
  base_time=$(probe -show_entries stream=time_base)
  duration=$(probe -show_entries stream=duration_ts)
  echo "$frames ${base_time/\// } $duration" > "$base.probe"
done
touch "$stamp"
