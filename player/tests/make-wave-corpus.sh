#!/usr/bin/env bash
# make-wave-corpus.sh DIR: one-second RIFF WAVE files of every format sox
# and ffmpeg write (and headers no tool writes: 16-bit samples behind the
# extensible record, a tag no codec has, a wrong byte rate), with ffmpeg's
# own decode of each that decodes beside it as NAME.ref (16-bit stereo at
# 44.1 kHz, what the player's mix holds).
set -euo pipefail
out=${1:?}
mkdir -p "$out"
cd "$out"
# No dither: the files are the same on every run.
export SOX_OPTS=-D

tone() { # NAME RATE CHANNELS [sox output options...]: sines of 440, 660, 550, 330... Hz
  local name=$1 rate=$2 ch=$3
  shift 3
  local sines=()
  for f in 440 660 550 330 770 220; do
    sines+=(sine "$f")
    [[ ${#sines[@]} -ge $((ch * 2)) ]] && break
  done
  sox -n -r "$rate" -c "$ch" "$@" "$name" synth 1 "${sines[@]}" gain -6
}
ff() { # NAME RATE CHANNELS ffmpeg codec options...: encoded from a 16-bit tone
  local name=$1 rate=$2 ch=$3
  shift 3
  tone "$name.src.wav" "$rate" "$ch" -b 16
  ffmpeg -nostdin -loglevel error -y -i "$name.src.wav" "$@" -f wav "$name"
  rm -f "$name.src.wav"
}

# Linear samples: plain records (sox's wavpcm) and extensible ones.
tone u8_m8k.wav 8000 1 -b 8 -e unsigned-integer
tone s16_s44k.wav 44100 2 -b 16
tone s24_m16k.wav 16000 1 -b 24 -t wavpcm
tone s24x_s48k.wav 48000 2 -b 24
tone s32_s22k.wav 22050 2 -b 32 -t wavpcm
tone s32x_m32k.wav 32000 1 -b 32
tone f32_s44k.wav 44100 2 -b 32 -e floating-point -t wavpcm
ff f32x_m11k.wav 11025 1 -c:a pcm_f32le
tone f64_s22k.wav 22050 2 -b 64 -e floating-point -t wavpcm
ff f64x_m8k.wav 8000 1 -c:a pcm_f64le
ff s16_51_48k.wav 48000 6 -c:a pcm_s16le
tone s24x_quad22k.wav 22050 4 -b 24
# Codecs.
tone gsm_m8k.wav 8000 1 -e gsm-full-rate
ff mp3_s44k.wav 44100 2 -c:a libmp3lame -b:a 128k
ff mp3_m22k.wav 22050 1 -c:a libmp3lame -b:a 64k
ff mp2_s32k.wav 32000 2 -c:a mp2 -b:a 192k
tone msadpcm_s22k.wav 22050 2 -e ms-adpcm
ff msadpcm_m11k.wav 11025 1 -c:a adpcm_ms
tone imaadpcm_m16k.wav 16000 1 -e ima-adpcm
ff imaadpcm_s44k.wav 44100 2 -c:a adpcm_ima_wav
ff yamaha_s22k.wav 22050 2 -c:a adpcm_yamaha
tone alaw_s8k.wav 8000 2 -e a-law
tone mulaw_m16k.wav 16000 1 -e u-law
ff g726_m8k.wav 8000 1 -c:a g726 -b:a 32k
ff g723_m8k.wav 8000 1 -c:a g723_1 -b:a 6300
# G.726 at its other code sizes: 3 bits (G.723's 24 kbit/s) and 5 bits.
ff g726x24_m8k.wav 8000 1 -c:a g726 -b:a 24k
ff g726x40_m8k.wav 8000 1 -c:a g726 -b:a 40k
ff g722_m16k.wav 16000 1 -c:a g722
ff ac3_s48k.wav 48000 2 -c:a ac3 -b:a 192k
ff flac_s44k.wav 44100 2 -c:a flac
ff wmav2_s44k.wav 44100 2 -c:a wmav2 -b:a 128k
# AAC stored raw, without the configuration its decoder needs: ffmpeg cannot
# decode it back either.
ff aacraw_s44k.wav 44100 2 -c:a aac -b:a 128k

# Headers no tool here writes, made from the 16-bit stereo file's samples.
/usr/bin/python3 - <<'PY'
import struct
raw = open("s16_s44k.wav", "rb").read()
at = raw.index(b"data")
size = struct.unpack("<I", raw[at + 4:at + 8])[0]
data = raw[at + 8:at + 8 + size]
def wave(name, fmt):
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    open(name, "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
pcm_guid = struct.pack("<IHH", 1, 0, 0x10) + bytes([0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
# 16-bit stereo behind the extensible record (front left and right).
wave("s16x_s44k.wav", struct.pack("<HHIIHHHHI", 0xFFFE, 2, 44100, 176400, 4, 16, 22, 16, 3) + pcm_guid)
# A tag no decoder knows.
wave("unknown_s44k.wav", struct.pack("<HHIIHHH", 0x4A7B, 2, 44100, 176400, 4, 16, 0))
# MPEG audio whose header claims twice its byte rate: only the decode tells
# how long it plays.
mp3 = bytearray(open("mp3_s44k.wav", "rb").read())
fmt = mp3.index(b"fmt ") + 8
rate = struct.unpack("<I", mp3[fmt + 8:fmt + 12])[0]
mp3[fmt + 8:fmt + 12] = struct.pack("<I", rate * 2)
open("mp3rate_s44k.wav", "wb").write(mp3)
PY

for f in *.wav; do
  [[ $f == unknown_* || $f == aacraw_* ]] && continue
  # (GSM's last, partial block makes ffmpeg complain, not fail.)
  ffmpeg -nostdin -loglevel fatal -y -i "$f" -ac 2 -ar 44100 -f s16le -acodec pcm_s16le "${f%.wav}.ref"
done
