#!/usr/bin/env bash
# Real sound files for the sound tests, made by sox, ffmpeg, oggenc and
# python3 into $RK_SOUND_FIXTURES, with the tools' own decodes beside them
# (raw 16-bit little-endian) as oracles.
set -euo pipefail
out="${RK_SOUND_FIXTURES:?}"
mkdir -p "$out"
cd "$out"
stamp=fixtures-v7
[[ -f $stamp ]] && exit 0
# No dither: sox would add fresh noise on every run, and the encoded files
# (AAC's rounding among them) would differ from one build to the next.
export SOX_OPTS=-D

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
# Standard MIDI Files by python3-mido (Debian's, outside any virtual
# environment), with mido's merged events and lengths as the oracle, and
# FluidSynth's own rendering with the same font.
/usr/bin/python3 - <<'PY'
import mido
def track(*msgs):
    t = mido.MidiTrack()
    t.extend(msgs)
    return t
M = mido.Message
T = mido.MetaMessage
# Format 0: one track, running status between the notes.
f = mido.MidiFile(type=0, ticks_per_beat=480)
t = track(T("set_tempo", tempo=500000, time=0), M("program_change", program=0, time=0))
for i in range(8):
    t.append(M("note_on", note=60 + i, velocity=100, time=0 if i == 0 else 240))
    t.append(M("note_on", note=60 + i, velocity=0, time=240))
t.append(T("end_of_track", time=0))
f.tracks.append(t)
f.save("smf0.mid")
# Format 1: a tempo map and two note tracks with events on the same ticks.
f = mido.MidiFile(type=1, ticks_per_beat=480)
f.tracks.append(track(T("set_tempo", tempo=500000, time=0), T("set_tempo", tempo=250000, time=1920),
                      T("set_tempo", tempo=750000, time=1920), T("end_of_track", time=0)))
for channel, base, program in ((0, 48, 0), (1, 67, 40)):
    t = track(M("program_change", channel=channel, program=program, time=0),
              M("control_change", channel=channel, control=7, value=100, time=0))
    for i in range(12):
        t.append(M("note_on", channel=channel, note=base + i % 5, velocity=90, time=0 if i == 0 else 240))
        t.append(M("note_off", channel=channel, note=base + i % 5, velocity=0, time=240))
    t.append(T("end_of_track", time=0))
    f.tracks.append(t)
f.save("smf1.mid")
# A long piece: a note every 100 ms for 10 s, a program change each second.
f = mido.MidiFile(type=1, ticks_per_beat=480)
f.tracks.append(track(T("set_tempo", tempo=500000, time=0), T("end_of_track", time=0)))
t = mido.MidiTrack()
for i in range(100):
    if i % 10 == 0:
        t.append(M("program_change", program=i // 10, time=0))
    t.append(M("note_on", note=60 + i % 12, velocity=80, time=0))
    t.append(M("note_off", note=60 + i % 12, velocity=0, time=96))
t.append(T("end_of_track", time=0))
f.tracks.append(t)
f.save("long.mid")
# No tempo event at all: time stands still.
f = mido.MidiFile(type=0, ticks_per_beat=96)
f.tracks.append(track(M("note_on", note=64, velocity=90, time=0), M("note_off", note=64, time=960),
                      T("end_of_track", time=0)))
f.save("notempo.mid")
with open("midi-oracle.txt", "w") as out:
    for name in ("smf0.mid", "smf1.mid", "long.mid"):
        mf = mido.MidiFile(name)
        out.write("length %s %d\n" % (name, int(mf.length * 1000)))
        tick = 0
        for msg in mido.merge_tracks(mf.tracks):
            tick += msg.time
            if msg.is_meta:
                out.write("event %s %d ff%02x\n" % (name, tick, msg.bytes()[1] if len(msg.bytes()) > 1 else 0))
            else:
                out.write("event %s %d %02x\n" % (name, tick, msg.bytes()[0]))
PY
font=/usr/share/sounds/sf2/TimGM6mb.sf2
for m in smf0 smf1; do
  fluidsynth -q -n -i -F "$m.fluid.wav" -r 44100 -T wav -O s16 "$font" "$m.mid" > /dev/null 2>&1
  sox "$m.fluid.wav" -t raw -e signed-integer -b 16 -L -c 2 "$m.fluid.raw"
done
# Compressed sounds for the media-graph channel and the push source, with
# ffmpeg's own decodes (as the stream gives them, and at the mixer's 44.1 kHz
# stereo) and ffprobe's durations (microseconds) as oracles.
ffmpeg -loglevel error -y -i pcm16s44.wav -c:a libmp3lame -b:a 128k sound.mp3
ffmpeg -loglevel error -y -i pcm16s44.wav -c:a mp2 -b:a 192k sound.mp2
ffmpeg -loglevel error -y -i pcm16s44.wav -c:a wmav2 -b:a 128k sound.wma
ffmpeg -loglevel error -y -i pcm16s44.wav -c:a aac -b:a 128k sound.m4a
ffmpeg -loglevel error -y -i pcm16m22.wav -c:a libmp3lame -b:a 64k mono22.mp3
# Longer than 2^32 units of 100 ns: 7 min 20 s of near silence, small.
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=100:sample_rate=8000:duration=440" -af volume=0.01 \
  -ac 1 -c:a libmp3lame -b:a 8k long.mp3
# The same losslessly, whose seeks land on the sample.
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=100:sample_rate=8000:duration=440" -af volume=0.01 \
  -ac 1 -c:a flac long.flac
ffmpeg -loglevel error -y -i long.flac -f s16le -acodec pcm_s16le long.flac.raw
: > durations.txt
for f in sound.mp3 sound.mp2 sound.wma sound.m4a mono22.mp3 long.mp3; do
  ffmpeg -loglevel error -y -i "$f" -f s16le -acodec pcm_s16le "$f.raw"
  ffmpeg -loglevel error -y -i "$f" -af aresample=resampler=swr -ar 44100 -ac 2 -f s16le -acodec pcm_s16le "$f.44s.raw"
  d=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f")
  echo "$f $(python3 -c "print(round($d * 1000000))")" >> durations.txt
done
touch $stamp
