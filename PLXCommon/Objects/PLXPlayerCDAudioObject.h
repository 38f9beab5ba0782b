#pragma once
// The CD-audio object the class registry creates.
#include "PLXCommon/Objects/PLXCDAudioObject.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

using PLXPlayerCDAudioObject = PLXPlayerKind<PLXCDAudioObject, PLXCDAudioObject::PLXCDAudioProperties>;
