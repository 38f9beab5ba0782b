#pragma once
// The wave object the class registry creates.
#include "PLXCommon/Objects/PLXWaveObject.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

using PLXPlayerWaveObject = PLXPlayerKind<PLXWaveObject, PLXWaveObject::PLXWaveProperties>;
