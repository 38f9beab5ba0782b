#pragma once
// Whether the first wave output device opens for 16-bit stereo PCM at
// 44100 Hz. The device is closed again at once.
bool RKSysProbeWaveOutput();
// The sound library under SDL (ALSA) writes its own lines to standard
// error when there is no device; this keeps it quiet, so that a program
// says once, in its own words, that it has no sound output.
void RKSysQuietAudioLibrary();
