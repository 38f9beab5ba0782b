#!/usr/bin/env bash
# Video clips made by ffmpeg into $RK_VIDEO_FIXTURES: a test pattern at 25
# frames a second for 2 s in four containers (with a 440 Hz tone, and one
# without sound), and ffmpeg's own decodes beside each as oracles: every
# frame as 32-bit BGRX rows, the sound as 16-bit stereo at 44,100 Hz, and
# ffprobe's frame count and duration. ffmpeg reads FLC and FLI animations
# but cannot write them: make-flic.py writes those, 25 frames of 40 ms and
# 14 of 1/14 s, and ffmpeg's decode of them is the oracle as for the others.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out="${RK_VIDEO_FIXTURES:?}"
mkdir -p "$out"
cd "$out"
stamp=clips-v8
[[ -f $stamp ]] && exit 0

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
src=(-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2)

ff "${src[@]}" -c:v mpeg4 -q:v 3 -c:a pcm_s16le clip.avi
ff "${src[@]}" -c:v mpeg1video -q:v 3 -c:a mp2 -f mpeg clip.mpg
ff "${src[@]}" -c:v wmv2 -q:v 3 -c:a wmav2 clip.asf
ff "${src[@]}" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac clip.mp4
ff -f lavfi -i testsrc=size=160x120:rate=25:duration=2 -c:v mpeg4 -q:v 3 silent.avi
# A Flash video, which only the Flash player reads.
ff -f lavfi -i testsrc=size=160x120:rate=25:duration=2 -c:v flv1 -q:v 3 clip.flv
# Flash videos with sound: Sorenson (flv1) with PCM, and H.264 with AAC.
ff "${src[@]}" -c:v flv1 -q:v 3 -c:a pcm_s16le clipsnd.flv
ff "${src[@]}" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac cliph264.flv

"${RK_PYTHON3:-/usr/bin/python3}" "$here/make-flic.py" clip.flc 160 120 25 40
"${RK_PYTHON3:-/usr/bin/python3}" "$here/make-flic.py" clip.fli 160 120 14 5

for clip in clip.avi clip.mpg clip.asf clip.mp4 silent.avi clip.flc clip.fli clipsnd.flv cliph264.flv; do
  base=${clip%.*}_${clip##*.}
  ff -i "$clip" -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt bgr0 "$base.bgr0"
  if [[ $clip == clip.avi || $clip == clip.mpg || $clip == clip.asf || $clip == clip.mp4 || $clip == *.flv ]]; then
    ff -i "$clip" -map 0:a:0 -f s16le -ac 2 -ar 44100 "$base.pcm"
  fi
  frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$clip")
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$clip")
  if [[ $duration == N/A ]]; then
    # The animations say no duration: the last packet's end.
    duration=$(ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,duration_time -of csv=p=0 "$clip" |
               tail -1 | awk -F, '{ printf "%.6f", $1 + $2 }')
  fi
  echo "$frames $duration" > "$base.probe"
  if [[ $clip == *.flv ]]; then
    # The time stamp of the file's last tag, read by python.
    "${RK_PYTHON3:-/usr/bin/python3}" "$here/flv-last-tag.py" "$clip" > "$base.lasttag"
  fi
done
# What a YUY2 overlay shows of the AVI clip: ffmpeg's decode packed as
# YUY2, and that turned back into BGRX rows by ffmpeg.
ff -i clip.avi -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt yuyv422 clip_avi.yuyv
ff -f rawvideo -pix_fmt yuyv422 -s 160x120 -i clip_avi.yuyv -f rawvideo -pix_fmt bgr0 clip_avi_yuyv.bgr0
touch "$stamp"
