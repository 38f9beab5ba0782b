#pragma once
// The MIDI object the class registry creates.
#include "PLXCommon/Objects/PLXMidiObject.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

using PLXPlayerMidiObject = PLXPlayerKind<PLXMidiObject, PLXMidiObject::PLXMidiProperties>;
