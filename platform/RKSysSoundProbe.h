#pragma once
// Whether the first wave output device opens for 16-bit stereo PCM at
// 44100 Hz. The device is closed again at once.
bool RKSysProbeWaveOutput();
