#pragma once
// The player's common base of wave sources; it adds nothing to the sound
// layer's.
#include "rklib2/RKSndLib2/RKWaveSource.h"

class PLXWaveSource : public RKWaveSource {};
