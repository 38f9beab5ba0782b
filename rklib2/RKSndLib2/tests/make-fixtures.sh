#!/usr/bin/env bash
# Real sound files for the sound tests, made by sox, ffmpeg, oggenc and
# python3 into $RK_SOUND_FIXTURES, with the tools' own decodes beside them
# (raw 16-bit little-endian) as oracles.
set -euo pipefail
out="${RK_SOUND_FIXTURES:?}"
mkdir -p "$out"
cd "$out"
stamp=fixtures-v4
[[ -f $stamp ]] && exit 0

synth() { # name rate channels bits encoding seconds
  local name=$1 rate=$2 ch=$3 bits=$4 enc=$5 secs=$6
  if [[ $ch == 2 ]]; then
    sox -n -r "$rate" -c 2 -b "$bits" -e "$enc" "$name" synth "$secs" sine 440 sine 660 gain -6
  else
    sox -n -r "$rate" -c 1 -b "$bits" -e "$enc" "$name" synth "$secs" sine 440 gain -6
  fi
}
synth pcm16s44.wav 44100 2 16 signed-integer 2
synth pcm16s44_10s.wav 44100 2 16 signed-integer 10
synth pcm16m22.wav 22050 1 16 signed-integer 1
synth pcm8m11.wav 11025 1 8 unsigned-integer 1
synth pcm16s48.wav 48000 2 16 signed-integer 1
synth adpcm_ms.wav 22050 2 4 ms-adpcm 1
synth adpcm_ima.wav 22050 1 4 ima-adpcm 1
synth alaw.wav 8000 1 8 a-law 1
synth mulaw.wav 11025 2 8 u-law 1
# sox's own decode of each, 16-bit signed, same rate and channels.
for f in pcm16s44 pcm16s44_10s pcm16m22 pcm8m11 pcm16s48 adpcm_ms adpcm_ima alaw mulaw; do
  sox "$f.wav" -t raw -e signed-integer -b 16 -L "$f.raw"
done
# sox's and FFmpeg's ADPCM decoders round differently; FFmpeg's decode too.
for f in adpcm_ms adpcm_ima; do
  ffmpeg -loglevel error -y -i "$f.wav" -f s16le -acodec pcm_s16le "$f.ff.raw"
done
# The 16-bit stereo file at the gains of 50 % and 10 % (−693 and −2302
# hundredths of a decibel).
for att in 693 2302; do
  gain=$(python3 -c "print(10 ** (-$att / 2000))")
  sox pcm16s44.wav -t raw -e signed-integer -b 16 -L "pcm16s44.vol$att.raw" vol "$gain"
done
# MPEG layer 3 inside RIFF WAVE (format tag 0x55), and ffmpeg's decode.
ffmpeg -loglevel error -y -i pcm16s44.wav -c:a libmp3lame -b:a 128k -f wav mp3.wav
ffmpeg -loglevel error -y -i mp3.wav -f s16le -acodec pcm_s16le mp3.raw
# ffmpeg's swresample of the 22,050 Hz mono and 48 kHz files to 44.1 kHz stereo.
for f in pcm16m22 pcm16s48 pcm8m11; do
  ffmpeg -loglevel error -y -i "$f.wav" -af aresample=resampler=swr -ar 44100 -ac 2 -f s16le -acodec pcm_s16le "$f.44s.raw"
done
# Ogg Vorbis, a chained stream (mono link, then stereo), and oggdec's decode.
oggenc -Q -q 4 -o stereo.ogg pcm16s44.wav
sox -n -r 44100 -c 1 -b 16 mono44.wav synth 1 sine 330 gain -6
oggenc -Q -q 4 -o mono.ogg mono44.wav
cat mono.ogg stereo.ogg > chained.ogg
oggdec -Q -R -o stereo.ogg.raw stereo.ogg
python3 - <<'PY'
import struct
def chunk(cid, data):
    pad = b"\0" if len(data) % 2 else b""
    return cid + struct.pack("<I", len(data)) + data + pad
fmt = struct.pack("<HHIIHH", 1, 2, 44100, 176400, 4, 16)
samples = bytes(range(256)) * 16  # 4096 bytes
# An odd-sized LIST chunk before the data.
body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"LIST", b"INFOxyz") + chunk(b"data", samples)
open("oddlist.wav", "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
# The data chunk's header begins after byte 4,600: not a playable head.
body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"JUNK", b"\0" * (4601 - 12 - 24 - 8)) + chunk(b"data", samples)
open("latedata.wav", "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
touch $stamp
